// The background of the progress HUD, used twice: the full-size background
// (solid colour, clear) and the bezel (a dark material, corner radius 20).
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace feedback_detail {
class VisualEffectView;
}

enum class BackgroundStyle { solidColor = 0, blur = 1 };

class ProgressHUDBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressHUDBackgroundView(const QRect& frame = {}, QWidget* parent = nullptr);

    std::optional<BackgroundStyle> style() const { return style_; }
    // Applies the style every time, also when it is unchanged.
    void setStyle(std::optional<BackgroundStyle> style);
    QColor color() const { return color_; }
    void setColor(const QColor& colour);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    feedback_detail::VisualEffectView* effectView() const { return effectView_; }

    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyStyle();

    std::optional<BackgroundStyle> style_ = BackgroundStyle::blur;
    QColor color_ = Qt::transparent;
    double cornerRadius_ = 0;
    feedback_detail::VisualEffectView* effectView_ = nullptr;
};
