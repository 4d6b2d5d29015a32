// See ConcurrentOperation.h.
#include "browse/explore/stockphotos/ConcurrentOperation.h"

#include <algorithm>

void ConcurrentOperation::setExecuting(bool executing)
{
    // The will/did pair has to enclose the assignment, so that an observer can tell the old value
    // from the new one.
    willChangeValue(QStringLiteral("isExecuting"));
    overrideExecuting_ = executing;
    didChangeValue(QStringLiteral("isExecuting"));
}

void ConcurrentOperation::setFinished(bool finished)
{
    willChangeValue(QStringLiteral("isFinished"));
    overrideFinished_ = finished;
    didChangeValue(QStringLiteral("isFinished"));
}

void ConcurrentOperation::start()
{
    setExecuting(true);
    const auto& deps = dependencies();
    const bool dependencyCancelled =
        std::any_of(deps.begin(), deps.end(), [](const auto& d) { return d->isCancelled(); });
    if (isCancelled() || dependencyCancelled) {
        cancel();
        setExecuting(false);
        setFinished(true);
        return;
    }
    // Nothing is finished here when `main` returns: work that ends later has to clear executing
    // and set finished itself.
    main();
}
