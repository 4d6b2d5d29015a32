// The round selection badge of a chosen photo: a disc in the view's tint (the
// palette's link colour, inherited from the parents), a soft shadow around
// it, and the white "checkmark" picture centred at its own size. A tint
// change of the badge or of any ancestor repaints the disc at once.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

class CheckmarkView : public QWidget {
    Q_OBJECT
public:
    explicit CheckmarkView(QWidget* parent = nullptr);
    explicit CheckmarkView(const QRect& frame, QWidget* parent = nullptr);

    // The picture of the mark, centred on the badge.
    QLabel* checkmark() const { return checkmark_; }
    // The colour the disc is filled with now.
    QColor fillColor() const;

    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void centreCheckmark();

    QLabel* checkmark_ = nullptr;
};
