// The activity HUD's bar progress indicator: a horizontal capsule outline
// that fills from the left. Every property change redraws it. Made without
// a size it is 120 x 20.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class RNBarProgressView : public QWidget {
public:
    explicit RNBarProgressView(QWidget* parent = nullptr);
    explicit RNBarProgressView(const QRect& frame, QWidget* parent = nullptr);

    float progress() const { return progress_; }
    void setProgress(float progress);
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& color);
    QColor progressRemainingColor() const { return progressRemainingColor_; }
    void setProgressRemainingColor(const QColor& color);
    QColor progressColor() const { return progressColor_; }
    void setProgressColor(const QColor& color);

    // Which shape the filled part takes for a bar of width `w` and height `h`.
    enum class FillCase { none, leftEnd, straight, rightEnd };
    static FillCase fillCase(float progress, float w, float h);
    // The filled part's outline (empty for `none`).
    static QPainterPath progressPath(float progress, float w, float h);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float progress_ = 0.0f;
    QColor lineColor_{255, 255, 255};
    QColor progressRemainingColor_{0, 0, 0, 0};
    QColor progressColor_{255, 255, 255};
};
