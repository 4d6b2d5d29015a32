// The stand-in for a blur-effect view: a dark frosted material painted over
// what lies behind. Qt widgets cannot sample the pixels behind a sibling, so
// each style is a translucent dark fill of the strength its name suggests.
#pragma once

#include <QWidget>

namespace feedback_detail {

enum class BlurStyle {
    dark,
    systemMaterialDark,
    systemUltraThinMaterialDark,
};

class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(BlurStyle style, QWidget* parent = nullptr);

    BlurStyle style() const { return style_; }
    // Where content of the effect view goes (the view itself here).
    QWidget* contentView() { return this; }
    // Corner radius of the painted material; 0 paints a plain rectangle.
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }

    static QColor materialColour(BlurStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BlurStyle style_;
    double cornerRadius_ = 0;
};

} // namespace feedback_detail
