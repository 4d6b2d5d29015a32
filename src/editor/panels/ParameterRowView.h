// One slider row of a grading panel on screen: the row's caption above a
// line of its slider, a number field, step buttons and a reset button. It
// shows row `i` of a PanelModel and hands every input to it.
//
// The number field shows the value with up to two fraction digits, widening
// past its style's width when a large value needs the room, and
// commits on Return or when it loses focus: any finite number is taken as
// typed, inside the range or not; text that is no finite number is refused
// and the field shows the row's value again. Committing the shown text
// unchanged writes nothing.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class CustomSlider;
class PanelModel;
class QLabel;
class QLineEdit;
class QToolButton;

class ParameterRowView : public QWidget {
    Q_OBJECT
public:
    // The look of the number field, which differs between the panels.
    struct FieldStyle {
        int width = 45;
        double fontSize = 12;
    };

    ParameterRowView(PanelModel& model, int row, FieldStyle style, std::function<void()> onEditingEnded,
                     QWidget* parent = nullptr);

    // Shows the model's value again (the field only while nobody is typing in it).
    void refresh();

    // Called after a committed number, a step button or the reset button changed the value.
    std::function<void()> onValueEdited;

    // Up to two fraction digits in the current locale, no trailing zeros.
    static QString formatted(double value);
    // A finite number in the current locale (or with a '.' point), or none.
    static std::optional<double> parsed(const QString& text);

    CustomSlider* slider() const { return slider_; }
    QLineEdit* field() const { return field_; }
    QToolButton* stepUpButton() const { return stepUp_; }
    QToolButton* stepDownButton() const { return stepDown_; }
    QToolButton* resetButton() const { return reset_; }
    QLabel* titleLabel() const { return title_; }

private:
    void commitField();
    void step(int direction);
    // Tells onValueEdited when the row's value is no longer `before`.
    void reportEdit(double before);
    void fitFieldToText();

    PanelModel& model_;
    int row_ = 0;
    QLabel* title_ = nullptr;
    CustomSlider* slider_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* stepUp_ = nullptr;
    QToolButton* stepDown_ = nullptr;
    QToolButton* reset_ = nullptr;
    // The text the field last showed for the model's value.
    QString shownText_;
    // The field's width in the panel's style; the least it takes.
    int fieldWidth_ = 45;
};
