// The journeys' shared set-up and their hands and eyes. Each journey starts
// the program as a user does (the real window, coordinator and resources over
// an empty home folder, on the screen size the run names) and then reaches
// its goal only through what a user does: clicks, drags and keys on widgets
// that are visible and inside the window, found by what they show.
//
// Every action goes through the window's platform window, so Qt routes it to
// whatever widget lies at that point, as it would for a real mouse; a widget
// covered by another, scrolled out of view or outside the window cannot be
// clicked, and the journey fails naming it.
#pragma once

#include "support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class AppWindow;
class ApplicationRun;

namespace journey {

class JourneyTest : public testing_support::ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    AppWindow& window() const;
    // The size of the screen the run simulates.
    QSize screenSize() const;

    // Lets the program run for `seconds` of its own time: Qt's events and the
    // dispatch clock's tasks (renders, animations, deferred steps).
    void settle(double seconds = 0.6);

    // From a fresh start to the editor: past the welcome screen and the home
    // sheet the editor brings up, by their visible buttons.
    void openEditor();

    // The widget that shows `label` (its text, accessible name or tool tip;
    // a tool icon's caption counts as its own), visible and with its centre
    // inside the window and not covered. Fails the test (naming `label`) and
    // returns none when there is no such widget.
    // With `within`, only that widget's descendants count.
    QWidget* find(const QString& label, const QWidget* within = nullptr) const;
    // As find, but none without failing.
    QWidget* findReachable(const QString& label, const QWidget* within = nullptr) const;
    // The widget showing `label`, visible or not (a container to look in).
    QWidget* named(const QString& label) const;
    // Whether some widget shows `label`, reachable or not (for telling a
    // hidden control from a missing one).
    bool exists(const QString& label) const;

    // Clicks the centre of the reachable widget showing `label`.
    void click(const QString& label);
    // Clicks `widget` at `point` (its own coordinates; its centre when null).
    void clickWidget(QWidget* widget, QPoint point = {});
    // Presses at `from`, moves in steps and releases at `to` (window coordinates).
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Drags the reachable widget showing `label` onto `target` (window coordinates).
    void dragTo(const QString& label, QPoint target);
    // Turns the mouse wheel over `at` (window coordinates) by `delta` eighths
    // of a degree (120 is one notch; positive turns away from the user).
    void wheel(QPoint at, int delta);
    // Turns a sideways wheel (a trackpad's sideways swipe) over `at` by
    // `delta`; positive turns to the left.
    void wheelSideways(QPoint at, int delta);
    // Keys go to the widget that has the keyboard focus, as a typed key does.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    // Opens the menu bar's `menu` and triggers its `item`, by the keyboard.
    void chooseMenu(const QString& menu, const QString& item);
    // Resizes the window as a user dragging its corner would.
    void resizeWindow(QSize size);

    // The eleven tools of the editor's scene toolbar, in its order.
    static const QStringList& sceneTools();
    // The scene toolbar (found by its name).
    QWidget* sceneToolbar() const;
    bool anySceneToolShows() const;
    // One wheel notch over the scene toolbar, where its first reachable tool shows.
    void scrollSceneToolbar(int delta);
    // Scrolls the scene toolbar until `tool` shows, bringing the toolbar back
    // first when a tool put it away; fails naming it when it never shows.
    QWidget* reachSceneTool(const QString& tool);

    // What the window shows now, at its own size.
    QImage screen() const;
    // The widget's rectangle in window coordinates.
    QRect rectInWindow(const QWidget* widget) const;
    // The picture under the editor's canvas, as shown.
    QRect canvasRect() const;
    QImage canvasPicture() const;

    // The part of the canvas that shows: the area the editor's bars leave
    // free (the whole canvas when nothing is cut).
    QImage canvasAreaPicture() const;
    // The photo as it shows (the canvas's own rectangle, window coordinates).
    // It moves and changes size when a state brings other bars.
    QRect photoRect() const;
    // The photo as it shows, scaled to `width` points, so that pictures
    // taken in states that place it differently compare point for point.
    QImage photoPicture(int width = 480) const;
    // A point of the photo given in fractions of its size, in window coordinates.
    QPoint photoPoint(double x, double y) const;
    // Quits the program (its quit order runs as when the user closes it)
    // and starts it again over the same home folder and services: only what
    // the first run wrote is there for the second.
    void restartProgram();
    // Drags the reachable library tile `name` onto `target` (window
    // coordinates). The mouse presses on the tile and moves until the
    // library starts its drag. On X11 the platform's own drag loop then
    // runs, and the pointer goes on to `target` and is released there inside
    // it. The offscreen platform has no drag loop of its own (its drag ends
    // at once), so the window then gets what a desktop's loop gives it while
    // the pointer reaches `target`: the drag entering and moving there and
    // the drop of what the library put in it.
    void dragLibraryTileTo(const QString& name, QPoint target);
    // The library tile `name`, scrolled into view with the wheel over the
    // first of `neighbours` that shows; none (with a failure naming it) when
    // it cannot be.
    QWidget* reachLibraryTile(const QString& name, const QStringList& neighbours);
    // The brightest grey (0…255) the window shows inside `rect` (window coordinates).
    int brightestIn(const QRect& rect) const;

private:
    void turnWheel(QPoint at, QPoint delta);

    std::unique_ptr<ApplicationRun> program_;
};

// Mean absolute difference of two equally sized pictures, in 0…255 per channel.
double meanDifference(const QImage& a, const QImage& b);

} // namespace journey
