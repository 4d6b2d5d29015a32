// The process entry's work: builds the services, runs the launch steps of the
// application delegate, connects the one window scene and runs the event loop.
#pragma once

#include <QRect>

#include <memory>

class AppWindow;
class QScreen;

// The window the program opens on a screen with this free area: 85% of it,
// never smaller than 1024 × 700 unless the screen itself is.
QRect initialWindowBounds(const QRect& available);

// The running program between start-up and quit, over services already
// installed: the render core, the coordinator, the application delegate and
// the one window scene. Made once by runApplication; the journey tests make
// one over their own services, so they start exactly what a user starts.
class ProgramSession {
public:
    ProgramSession();
    // Flushes the session and unhooks the remote settings; the services stay.
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // The window as the scene opened it, or none before the scene connects.
    AppWindow* window() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

int runApplication(int argc, char** argv);
