// Runs the whole application in the test process, the way `main()` does:
// the real services over a home folder of the test's, the launch steps, the
// window scene with its editor, the event loop and the quit order. Runs one
// after another over the same home stand for quitting and starting again.
#pragma once

#include "app/AppWindow.h"
#include "app/Application.h"
#include "app/SceneDelegate.h"
#include "common/VersionTracker.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "support/SharedStores.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class AppRunFixture : public ::testing::Test {
protected:
    // Between runs the test's own services over the same home stand in, so
    // that nothing reaches for the production folders.
    void SetUp() override { platform::Services::install(platform::Services::makeUnderRoot(home.path(), clock)); }

    void TearDown() override
    {
        run.reset();
        standIn();
        resetStores();
        platform::Services::install(nullptr);
    }

    // Each run has a dispatch clock of its own: what a run left queued at
    // its quit goes with it, as it goes with a process that ends.
    void standIn()
    {
        clock = std::make_shared<platform::VirtualClock>();
        platform::Services::install(platform::Services::makeUnderRoot(home.path(), clock));
    }

    // What an earlier use of the program left in the home folder: its launch
    // is recorded and the session holds a photo.
    void seedEarlierUse()
    {
        VersionTracker::shared().track();
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(120, 110, 100));
        SessionManager::shared().image = photo;
        SessionManager::shared().saveImage();
        resetStores();
    }

    // Launches the program over the home folder and brings the window up.
    void launch()
    {
        resetStores();
        clock = std::make_shared<platform::VirtualClock>();
        run = std::make_unique<ApplicationRun>(platform::Services::makeUnderRoot(home.path(), clock),
                                               QRect(0, 0, 1400, 900));
        settle();
    }

    // Runs what the screens queued on the clock and the window system's events.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            clock->runAll();
        }
        QApplication::processEvents();
    }

    AppWindow* window() const { return run ? run->scene().window.get() : nullptr; }

    // The user closes the window; the event loop ends as the program's does
    // and the run is torn down. The loop's exit code; -1 when the loop did
    // not end by itself.
    int closeWindowAndQuit()
    {
        return quitBy([this] { window()->close(); });
    }

    // Runs the event loop with `quit` as its first step; as closeWindowAndQuit.
    int quitBy(const std::function<void()>& quit)
    {
        bool timedOut = false;
        QTimer::singleShot(0, window(), quit);
        // Only a guard against a quit that never comes; the test fails then.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(-1);
        });
        guard.start(20000);
        const int code = QApplication::exec();
        guard.stop();
        run.reset();
        standIn();
        return timedOut ? -1 : code;
    }

    // Every store a run made keeps references to that run's services.
    static void resetStores() { testing_support::resetSharedStores(); }

    QTemporaryDir home;
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::unique_ptr<ApplicationRun> run;
};
