// A push button drawn as a circle (half the smaller side as corner radius)
// with its icon inset, used for the toast's action.
#pragma once

#include <QAbstractButton>

class RoundButton : public QAbstractButton {
public:
    explicit RoundButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {35, 35}; }
    // The button's background (the link colour by default) and inset of its image.
    QColor backgroundColor;
    qreal contentInset = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
