// Base of the loading animations: a square of `frame` points drawn in one
// colour, with the base duration `timing` and, for views with repeated
// elements, their count `maxCounter`. While shown, it repaints on every
// frame of the dispatch clock.
#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>

class QPainter;

class LoadingAnimationView : public QWidget {
public:
    LoadingAnimationView(double timing, int maxCounter, QSizeF frame, QColor primaryColor, QWidget* parent = nullptr);

    const double timing;
    const int maxCounter;
    const QSizeF frame;
    const QColor primaryColor;

    QSize sizeHint() const override { return frame.toSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Draws the view in `frame` coordinates (the widget is `frame` in size).
    virtual void paintAnimation(QPainter& painter) = 0;
    virtual void appeared() {}
    virtual void disappeared() {}

private:
    void scheduleFrame();
    unsigned frameGeneration_ = 0;
};
