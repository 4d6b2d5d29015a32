// The platform's alert controller, in its two styles: an alert (a card
// centred over the window) and an action sheet (a popover anchored on a
// widget on the pad idiom, a sheet at the bottom of the window on the
// others). It holds an optional title and message, a list of actions in the
// default or the cancel style, and a tint for the actions' texts.
//
// Choosing an action dismisses the sheet and runs the action's handler on
// the next turn of the main queue, once. Escape acts as the cancel action;
// so does a click beside a popover or on the dim area of a bottom sheet. A
// sheet without a cancel action ignores Escape unless it is a popover, which
// then just closes, or an alert with one action, which takes it. Return
// takes an alert's one default-style action. In the popover form the cancel action has no button of
// its own: leaving the popover is the cancel.
//
// It shows through the Presenter, so it stacks above screens presented
// before it, and it is recorded (while an `ActionSheetRecorder` exists) for
// tests, which answer it with `triggerAction`. Main thread only.
#pragma once

#include "platform/ui/DeviceIdiom.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace platform::ui {

class ActionSheet : public QWidget {
    Q_OBJECT
public:
    enum class Style { alert, actionSheet };
    enum class ActionStyle { defaultStyle, cancel };
    // How a sheet appears: centred card, popover on an anchor, or a sheet at
    // the bottom of the window.
    enum class Form { alert, popover, bottomSheet };

    struct Action {
        QString title;
        ActionStyle style = ActionStyle::defaultStyle;
        std::function<void()> handler;
    };

    ActionSheet(std::optional<QString> title, std::optional<QString> message, Style style,
                QWidget* parent = nullptr);
    ~ActionSheet() override;

    const std::optional<QString>& title() const { return title_; }
    const std::optional<QString>& message() const { return message_; }
    Style style() const { return style_; }
    const QList<Action>& actions() const { return actions_; }
    // Adds an action before presenting. A second cancel action is refused.
    void addAction(const QString& title, ActionStyle style = ActionStyle::defaultStyle,
                   std::function<void()> handler = {});
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

    // The form of `style` on `idiom`.
    static Form formFor(Style style, DeviceIdiom idiom);
    Form form() const { return form_; }

    // Shows the sheet over the window of `presenter`. A popover hangs from
    // `anchorRect` of `anchor` (its whole rectangle when empty), or from
    // `presenter` without an anchor. The form is fixed by the idiom in force now.
    void present(QWidget* presenter, QWidget* anchor = nullptr, const QRect& anchorRect = {});
    bool isAnswered() const { return answered_; }

    // Answers the sheet as a click on that action would. False when there is
    // no such action or the sheet was answered already.
    bool triggerAction(int index);
    bool triggerAction(const QString& title);
    // Escape: the cancel action when there is one.
    void cancel();

    // The button of an action (none for the cancel action of a popover).
    QWidget* buttonFor(int index) const;

    // Widths of the card in points.
    static constexpr int alertWidth = 270;
    static constexpr int popoverWidth = 304;
    static constexpr int bottomSheetMaxWidth = 420;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void finish(std::function<void()> handler, bool dismiss);
    int cancelIndex() const;
    // The one action of the default style, or -1 when there are none or several.
    int soleDefaultIndex() const;
    int cardHeight(int width) const;
    QRect cardRect() const;

    std::optional<QString> title_;
    std::optional<QString> message_;
    Style style_;
    Form form_ = Form::alert;
    QColor tint_ = QColor(10, 132, 255);
    QList<Action> actions_;
    QList<QPointer<QWidget>> buttons_;
    QWidget* card_ = nullptr;
    bool presented_ = false;
    bool answered_ = false;
};

// What a recorder keeps of each presented sheet.
struct ActionSheetRecord {
    std::optional<QString> title;
    std::optional<QString> message;
    ActionSheet::Style style = ActionSheet::Style::alert;
    ActionSheet::Form form = ActionSheet::Form::alert;
    QStringList actionTitles;
    QList<ActionSheet::ActionStyle> actionStyles;
    QColor tint;
    QPointer<QWidget> presenter;
    QPointer<QWidget> anchor;
    QPointer<ActionSheet> sheet;
};

// While one exists, every presented sheet is recorded.
class ActionSheetRecorder {
public:
    ActionSheetRecorder();
    ~ActionSheetRecorder();
    ActionSheetRecorder(const ActionSheetRecorder&) = delete;
    ActionSheetRecorder& operator=(const ActionSheetRecorder&) = delete;

    static ActionSheetRecorder* active();
    QList<ActionSheetRecord> presented;

private:
    ActionSheetRecorder* previous_;
};

} // namespace platform::ui
