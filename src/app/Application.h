// The process entry's work: builds the services, runs the launch steps of the
// application delegate, connects the one window scene and runs the event loop.
//
// Quit order. When the event loop is about to end, the grading panels keep
// the changes still waiting for their session save and the session store
// lands its element set, while the window and every store are still there.
// After the loop the scene goes (window, editor, sidebars), then the stores
// made over the services, then the services themselves; nothing that goes
// later is reached by what went earlier. A SIGTERM (a logout) or SIGINT
// ends the loop the same way.
#pragma once

#include <QRect>

#include <memory>

class AppDelegate;
class LaunchTracking;
class SceneDelegate;

namespace platform {
class Services;
}

// The window the program opens on a screen with this free area: 85% of it,
// never smaller than 1024 × 700 unless the screen itself is.
QRect initialWindowBounds(const QRect& available);

// One run of the application from launch to quit. `main()` makes one over
// the production services; a test may make several in turn over services of
// its own (each run after the previous one has gone).
class ApplicationRun {
public:
    // Installs `services`, the render core and the coordinator, runs the
    // launch steps and connects the window scene in `bounds`. `launches`
    // is the launch history (the version tracker's when none is given).
    ApplicationRun(std::shared_ptr<platform::Services> services, QRect bounds,
                   LaunchTracking* launches = nullptr);
    // Tears down in the quit order above.
    ~ApplicationRun();
    ApplicationRun(const ApplicationRun&) = delete;
    ApplicationRun& operator=(const ApplicationRun&) = delete;

    AppDelegate& delegate() { return *appDelegate_; }
    SceneDelegate& scene() { return *sceneDelegate_; }

    // What runs when the event loop is about to end: the panels' waiting
    // session saves, then the session's element set.
    static void prepareToQuit();

private:
    std::unique_ptr<LaunchTracking> ownLaunches_;
    std::unique_ptr<AppDelegate> appDelegate_;
    std::unique_ptr<SceneDelegate> sceneDelegate_;
};

// What the process sets before its application object exists (the media
// backend), and the names it gives the application once it does.
void prepareApplicationEnvironment();
void nameApplication();

int runApplication(int argc, char** argv);
