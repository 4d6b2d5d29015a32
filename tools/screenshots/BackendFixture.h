// The fake backend under the screens that talk to the cloud: started on this
// machine, the program's settings pointed at it, and kept running for as long
// as the screen lives.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace fake_backend {
class FakeBackend;
}

namespace screenshots {

class ScreenContext;

// A started backend, with the demo records when `demoRecords`; null when it
// cannot start.
std::unique_ptr<fake_backend::FakeBackend> startBackend(bool demoRecords = false);

// Points the program's settings at `backend`.
void useBackend(const fake_backend::FakeBackend& backend);

// Keeps `backend` running until `owner` goes; a held request is let go first
// so the backend stops at once, and `afterStop` runs once it has stopped.
void keepBackend(std::unique_ptr<fake_backend::FakeBackend> backend, QObject* owner,
                 std::function<void()> afterStop = {});

// Runs due dispatch work and the event loop until `done` holds (at most ten
// seconds of real time: pictures come over the loopback network).
bool waitUntil(ScreenContext& context, const std::function<bool()>& done);

} // namespace screenshots
