// Shared stores (the `shared()` services) keep references into the services
// set that was current when they were made; one left behind by a test points
// into services that are gone when the next test of the same program runs.
// A program registers here how to put its shared stores back, and every
// ScopedServices runs those resets when it ends, while its services are
// still installed. Resets run in the order they were registered.
#pragma once

#include <functional>

namespace testing_support {

void addSharedStateReset(std::function<void()> reset);

} // namespace testing_support
