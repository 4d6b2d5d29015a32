// Per-test set-up shared by every test program: a fresh temporary root for
// all folders, a virtual clock as the dispatch backend, and empty settings.
#pragma once

#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// Installs fresh services under a temporary root for the lifetime of the object.
class ScopedServices {
public:
    ScopedServices();
    ~ScopedServices();

    platform::Services& services() { return *services_; }
    std::shared_ptr<platform::Services> sharedServices() const { return services_; }
    platform::VirtualClock& clock() { return *clock_; }
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::VirtualClock> clock_;
    std::shared_ptr<platform::Services> services_;
};

// A GoogleTest fixture holding ScopedServices.
class ServicesTest : public ::testing::Test {
protected:
    ScopedServices env;
    platform::VirtualClock& clock() { return env.clock(); }
    platform::Services& services() { return env.services(); }
};

// Spins the real Qt event loop until `done` holds or `timeoutMs` passes;
// for tests that talk to a loopback server through Qt Network.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace testing_support
