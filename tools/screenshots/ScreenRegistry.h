// The screens the screenshot program can build, by name. Each screen file
// has one registration function that calls `registerScreen` once per screen
// it offers; tools/screenshots/screens-<topic>.cmake lists the file and its
// function, and the build calls every listed function in `registerAllScreens`.
//
// A factory builds its screen over fixtures of its own (projects written into
// the throw-away library, settings, pictures) and returns the widget; the
// program shows it as a user meets it (see `Presentation`), lets time run
// and takes the picture.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace platform {
class VirtualClock;
}

namespace screenshots {

// What a factory works with. Every screen is built under a fresh temporary
// root (folders, settings, user defaults) installed as the program's services.
class ScreenContext {
public:
    explicit ScreenContext(platform::VirtualClock* clock) : clock_(clock) {}

    // True when time runs on the virtual clock (saving a picture); false in
    // the window mode, where the event loop keeps real time.
    bool virtualTime() const { return clock_ != nullptr; }
    // Lets `seconds` of dispatch time pass in frame-sized steps, delivering
    // Qt's events between them. Does nothing in the window mode.
    void advance(double seconds);

private:
    platform::VirtualClock* clock_;
};

using ScreenFactory = std::function<std::unique_ptr<QWidget>(ScreenContext&)>;

// How a screen is shown: presented over the editor in the program's main
// window, as a form sheet of the entry's size or full screen, or as a window
// of its own at that size.
enum class Presentation { sheet, fullScreen, ownWindow };

struct ScreenEntry {
    ScreenFactory factory;
    // The window size the screen is shown at (points).
    QSize size;
    // Dispatch time that passes after the screen is shown and before the
    // picture is taken (delayed refreshes, entry animations).
    double settleSeconds = 1.0;
    Presentation presentation = Presentation::sheet;
};

class ScreenRegistry {
public:
    // The tab bar's size over the editor.
    static constexpr QSize defaultSize{1300, 900};

    // A name is registered once; a second registration of it is a mistake in
    // the screen files and replaces nothing (the call answers false).
    bool registerScreen(const QString& name, ScreenFactory factory, QSize size = defaultSize,
                        double settleSeconds = 1.0);

    // Changes how the registered screen `name` is shown; false when there is none.
    bool setPresentation(const QString& name, Presentation presentation);

    QStringList names() const;
    const ScreenEntry* find(const QString& name) const;

private:
    std::map<QString, ScreenEntry> entries_;
};

// Calls the registration function of every listed screen file (generated).
void registerAllScreens(ScreenRegistry& registry);

} // namespace screenshots
