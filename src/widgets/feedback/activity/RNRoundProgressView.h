// The activity HUD's round progress indicator: a white pie that fills
// clockwise from twelve o'clock or, with `annular`, a ring drawn as a thick
// arc. Every property change redraws it. Made without a size it is 37 x 37.
#pragma once

#include <QColor>
#include <QWidget>

class RNRoundProgressView : public QWidget {
public:
    explicit RNRoundProgressView(QWidget* parent = nullptr);
    explicit RNRoundProgressView(const QRect& frame, QWidget* parent = nullptr);

    bool isAnnular() const { return annular_; }
    void setAnnular(bool annular);
    float progress() const { return progress_; }
    void setProgress(float progress);
    QColor progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(const QColor& color);
    QColor backgroundTintColor() const { return backgroundTintColor_; }
    void setBackgroundTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool annular_ = false;
    float progress_ = 0.0f;
    QColor progressTintColor_{255, 255, 255};
    QColor backgroundTintColor_ = QColor::fromRgbF(1, 1, 1, 0.1f);
};
