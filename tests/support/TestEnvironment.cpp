#include "support/TestEnvironment.h"

#include "support/SharedStateReset.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <vector>

namespace testing_support {

namespace {

std::vector<std::function<void()>>& sharedStateResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

void addSharedStateReset(std::function<void()> reset)
{
    sharedStateResets().push_back(std::move(reset));
}

ScopedServices::ScopedServices()
    : clock_(std::make_shared<platform::VirtualClock>())
{
    services_ = platform::Services::makeUnderRoot(dir_.path(), clock_);
    platform::Services::install(services_);
}

ScopedServices::~ScopedServices()
{
    for (const auto& reset : sharedStateResets())
        reset();
    platform::Services::install(nullptr);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

} // namespace testing_support
