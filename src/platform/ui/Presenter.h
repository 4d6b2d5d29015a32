// Presenting one screen over another, the way the program's screens come and
// go: form sheets and page sheets centred over a dimmed, blocked window,
// popovers anchored to a widget or a rectangle, full-screen covers. Presented
// screens form a stack per window; the topmost one is found from any widget
// of that window.
//
// How it is shown: the window gets a host widget covering it (dim for sheets,
// opaque black for full screen, clear for over-full-screen and popovers) that
// swallows the mouse; the screen becomes a child of that host, laid out by
// `presentationGeometry` and again on every resize of the window. Child
// widgets rather than separate dialog windows behave the same on the offscreen
// platform, under Xvfb and on a desktop, and a grab of the window shows the sheet.
//
// Ownership: the host owns the presented screen; dismissal deletes it (later,
// through the event loop) unless `deleteOnDismiss` is false, in which case it is
// handed back hidden and without parent. Hold presented screens by QPointer.
//
// The `animated` flag is kept and recorded; screens appear and disappear at
// once. Completions always run on the next turn of the main queue
// (`Dispatch::main`), after the screen is shown or removed. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace platform::ui {

enum class PresentationStyle { formSheet, pageSheet, popover, fullScreen, overFullScreen };

const char* presentationStyleName(PresentationStyle style);

struct PresentationOptions {
    PresentationStyle style = PresentationStyle::formSheet;
    // Empty: the style's default (form sheet 540 × 620, popover 320 × 320).
    QSize preferredContentSize;
    bool animated = true;
    // Popover anchor: `sourceRect` in `sourceWidget`'s coordinates (its whole
    // rectangle when empty); without a source widget, `sourceRect` is in the
    // window's coordinates.
    QPointer<QWidget> sourceWidget;
    QRect sourceRect;
    // False: Escape and a click outside a popover do not dismiss the screen.
    bool userDismissible = true;
    // A screen held that way which has a way out of its own (a cancel that
    // tells its owner): Escape takes it.
    std::function<void()> escapeAction;
    bool deleteOnDismiss = true;
};

// What a recorder keeps of each presentation.
struct PresentationRecord {
    PresentationStyle style = PresentationStyle::formSheet;
    QSize preferredContentSize;  // as asked; empty when the style default applies
    QString className;           // the screen's QMetaObject class name
    bool animated = true;
    QPointer<QWidget> screen;
    QPointer<QWidget> presenter;
};

struct DismissalRecord {
    QString className;
    bool animated = true;
};

// Where a presented screen goes inside the window's rectangle `container`
// (window coordinates). Form sheets take their preferred size clamped to the
// container, centred; page sheets are 704 points wide (or the preferred width)
// and leave 20 points above and below; popovers sit below the anchor, or above
// it when there is more room there, centred on it and kept inside the
// container; the full-screen styles fill the container.
QRect presentationGeometry(PresentationStyle style, const QSize& preferredContentSize,
                           const QRect& container, const QRect& anchor = {});

class Presenter {
public:
    // Shows `screen` over the window of `presenter`, above anything already
    // presented there. Nothing happens for a null screen or presenter, or a
    // screen that is already presented.
    static void present(QWidget* screen, QWidget* presenter, const PresentationOptions& options,
                        std::function<void()> completion = {});

    // Dismisses `widget` when it is a presented screen, otherwise the screen
    // that the context of `widget` presents; screens presented above it go
    // too. The completion runs in every case, also when there was nothing to dismiss.
    static void dismiss(QWidget* widget, bool animated, std::function<void()> completion = {});

    // The screen presented from the context of `widget` (the presented screen
    // it lies in, or its window), or nullptr.
    static QWidget* presentedScreen(QWidget* widget);
    // The widget that presented `screen`, or nullptr when it is not presented.
    static QWidget* presentingScreen(QWidget* screen);
    // The topmost presented screen over the window of `widget`, or nullptr.
    static QWidget* topmostPresented(QWidget* widget);
    static bool isPresented(const QWidget* screen);
    // True while `screen` is being hidden by a dismissal (for its hideEvent).
    static bool isBeingDismissed(const QWidget* screen);

    static PresentationStyle style(const QWidget* screen);
    static QSize preferredContentSize(const QWidget* screen);
    // Changes a presented screen's preferred size and lays it out again.
    static void setPreferredContentSize(QWidget* screen, const QSize& size);
    static void setUserDismissible(QWidget* screen, bool dismissible);
};

// While one exists, every presentation and dismissal is recorded. With
// `showScreens` false the screens are presented (stack, lookups, dismissal and
// completions behave as usual) but their host stays hidden.
class PresentationRecorder {
public:
    explicit PresentationRecorder(bool showScreens = false);
    ~PresentationRecorder();
    PresentationRecorder(const PresentationRecorder&) = delete;
    PresentationRecorder& operator=(const PresentationRecorder&) = delete;

    static PresentationRecorder* active();

    bool showScreens() const { return showScreens_; }
    QList<PresentationRecord> presentations;
    QList<DismissalRecord> dismissals;

private:
    bool showScreens_;
    PresentationRecorder* previous_;
};

} // namespace platform::ui
