// The loading overlay: a dark blur over what it covers, painted with a tint,
// and the ring spinner turning in its middle.
#pragma once

#include <QColor>
#include <QWidget>

class Spinner;

namespace feedback_detail {
class VisualEffectView;
}

class BlurLoader : public QWidget {
    Q_OBJECT
public:
    explicit BlurLoader(const QRect& frame, QWidget* parent = nullptr);

    feedback_detail::VisualEffectView* blurEffectView = nullptr;
    Spinner* spinner = nullptr;
    // Display-P3 (0, 0, 0.4) at alpha 0.3 until changed.
    QColor blurColor;

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor background_;
};
