// The base of the progress HUD's drawn indicators: it holds the progress as a
// fraction (1 = complete, not clamped) and redraws when it changes.
#pragma once

#include <QWidget>

class ProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressView(QWidget* parent = nullptr);
    ProgressView(const QRect& frame, QWidget* parent = nullptr);

    float progress() const { return progress_; }
    // A different value requests a redraw; the same value does nothing.
    void setProgress(float progress);

private:
    float progress_ = 0.0f;
};
