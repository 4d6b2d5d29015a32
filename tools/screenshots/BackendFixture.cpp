/*
 * Ties a fake backend's life to a Qt object and lets a screen wait for its replies. A caller
 * starts the backend, copies its settings into the program's shared ones, then hands over
 * ownership through keepBackend.
 */
#include "BackendFixture.h"

#include "ScreenRegistry.h"

#include "FakeBackend.h"
#include "FakeRecords.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace screenshots {

namespace {

class BackendHolder : public QObject {
public:
    BackendHolder(std::unique_ptr<fake_backend::FakeBackend> backend, std::function<void()> afterStop,
                  QObject* parent)
        : QObject(parent), backend_(std::move(backend)), afterStop_(std::move(afterStop))
    {
    }
    ~BackendHolder() override
    {
        // Stalled requests are released before the reset, and the callback comes last so that it
        // finds the backend gone.
        backend_->releaseStalled();
        backend_.reset();
        if (afterStop_)
            afterStop_();
    }

private:
    std::unique_ptr<fake_backend::FakeBackend> backend_;
    std::function<void()> afterStop_;
};

} // namespace

std::unique_ptr<fake_backend::FakeBackend> startBackend(bool demoRecords)
{
    auto backend = std::make_unique<fake_backend::FakeBackend>();
    // Records are added only once the start has succeeded; on either failure the local pointer
    // destroys the backend.
    if (!backend->start() || (demoRecords && !fake_backend::demo_records::add(*backend)))
        return nullptr;
    return backend;
}

void useBackend(const fake_backend::FakeBackend& backend)
{
    platform::Settings& settings = platform::Services::current().settings();
    for (const auto& [key, value] : backend.settings())
        settings.set(key, value);
}

void keepBackend(std::unique_ptr<fake_backend::FakeBackend> backend, QObject* owner, std::function<void()> afterStop)
{
    // The owner deletes the holder as its child, so a null owner would leave it alive for good.
    new BackendHolder(std::move(backend), std::move(afterStop), owner);
}

bool waitUntil(ScreenContext& context, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        context.advance(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more, so a condition met in the last pass still counts; `done` must therefore
    // bear repeated calls.
    return done();
}

} // namespace screenshots
