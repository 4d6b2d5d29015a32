#include "support/TestEnvironment.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace testing_support {

ScopedServices::ScopedServices()
    : clock_(std::make_shared<platform::VirtualClock>())
{
    services_ = platform::Services::makeUnderRoot(dir_.path(), clock_);
    platform::Services::install(services_);
}

ScopedServices::~ScopedServices()
{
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
