// The progress HUD's capsule button: a 1-point border in the title colour,
// a faint fill of that colour while pressed, no size until it has an action.
#pragma once

#include <QAbstractButton>
#include <QColor>

class ProgressHUDRoundedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProgressHUDRoundedButton(QWidget* parent = nullptr);

    QColor titleColor() const { return titleColor_; }
    // Also becomes the border colour.
    void setTitleColor(const QColor& colour);
    double borderWidth() const { return 1; }
    double cornerRadius() const { return height() / 2.0; }

    // (0, 0) while nothing is connected to a tap; otherwise the title's size
    // with 20 points more width.
    QSize sizeHint() const override;
    bool hasActions() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor titleColor_ = Qt::white;
};
