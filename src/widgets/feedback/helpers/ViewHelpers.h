// Operations every screen uses on its views: blur backgrounds, layer borders
// and their flashes, linear and radial gradient decorations, the blur loader
// overlay, repeating attention animations, snapshots, view tags and a few
// layout utilities. They keep no registry: what an earlier call added is found
// again among the view's children by its class or its tag.
#pragma once

#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>

class QAbstractAnimation;
class QPainter;
class QScrollArea;

enum class AnimateType { wiggle, spin, flipY, flipX, scale, squish };

namespace ViewHelpers {

using BlurStyle = feedback_detail::BlurStyle;
using VisualEffectView = feedback_detail::VisualEffectView;

// The layer of a view: border, corner radius, shadow radius and the named
// animations running on it. The border is drawn over the view's content.
class Layer : public QWidget {
    Q_OBJECT
public:
    explicit Layer(QWidget* view);
    // Stops and deletes the animations while this is still a layer: their
    // end-of-animation hooks call back into it.
    ~Layer() override;

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    // Opaque black until set, like the platform's default border colour.
    std::optional<QColor> borderColor() const { return borderColor_; }
    void setBorderColor(const std::optional<QColor>& colour);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // The shadow the view casts (drawn by its layer effect once the opacity
    // is above 0): blur radius, opacity (0 until set), offset (0, -3 until
    // set) and colour (opaque black until set; none casts nothing).
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    QPointF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QPointF& offset);
    std::optional<QColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<QColor>& colour);

    // Adds `animation` (which the layer then owns) under `key`, replacing an
    // earlier one under that key, and starts it.
    void addAnimation(const QString& key, QAbstractAnimation* animation);
    QAbstractAnimation* animation(const QString& key) const { return animations_.value(key); }
    QStringList animationKeys() const { return animations_.keys(); }
    void removeAnimation(const QString& key);
    void removeAllAnimations();

    // What the border shows while an animation moves it.
    double presentedBorderWidth() const { return presentedWidth_; }
    void setPresentedBorderWidth(double width);
    void setPresentedBorderColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double borderWidth_ = 0;
    double presentedWidth_ = 0;
    std::optional<QColor> borderColor_;
    QColor presentedColour_ = Qt::black;
    double cornerRadius_ = 0;
    void applyShadow();

    double shadowRadius_ = 3;
    double shadowOpacity_ = 0;
    QPointF shadowOffset_{0, -3};
    std::optional<QColor> shadowColor_ = QColor(Qt::black);
    QHash<QString, QAbstractAnimation*> animations_;
};

// A gradient sublayer of a view, drawn as a child widget that lets the mouse through.
class GradientLayer : public QWidget {
    Q_OBJECT
public:
    enum class Type { axial, radial };

    explicit GradientLayer(QWidget* view);

    QList<QColor> colors;
    QList<double> locations;     // empty: evenly spread
    QPointF startPoint{0.5, 0.0};  // unit square of the layer
    QPointF endPoint{0.5, 1.0};
    Type type = Type::axial;
    double cornerRadius = 0;
    // When set, only a stroke of this width along the rounded bounds shows.
    std::optional<double> maskLineWidth;

    // A layer behind the view's content is painted by the view's own paint
    // pass, before the view draws (a child widget would cover it).
    bool isBehindContent() const { return behind_; }
    void placeBehindContent();
    void placeInFront();
    void paintGradient(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool behind_ = false;
};

// The layer of `view`, made on first use.
Layer* layer(QWidget* view);

// Alpha of a view (and everything in it), 1 unless set.
double alpha(const QWidget* view);
void setAlpha(QWidget* view, double alpha);

// View tags: small integers that find a view again.
void setViewTag(QWidget* view, int tag);
int viewTag(const QWidget* view);
// `view` itself or its first descendant with the tag, depth first.
QWidget* viewWithTag(QWidget* view, int tag);

void addBlurBackground(QWidget* view, BlurStyle style);
void removeBlurViews(QWidget* view);

// A white 2-point border that fades back to the previous one in 0.7 s.
void setWhiteBorder(QWidget* view);
void animateBorderWidth(QWidget* view, double width, double duration);
void animateBorderColor(QWidget* view, const QColor& colour, double duration);
// A 6-point indigo border thinning back over 2 s; indigo and a shadow radius of 30 stay.
void flashIndigoBorder(QWidget* view);

// Start and end points of a linear gradient at `angle` degrees (0 runs top
// to bottom, 90 left to right).
std::pair<QPointF, QPointF> gradientPoints(float angle);
QList<GradientLayer*> gradientLayers(QWidget* view);
// A filled gradient behind the view's content; a second call only resizes it.
void addGradientBorder(QWidget* view, const QList<QColor>& colors, float angle, float cornerRadius);
// A gradient-coloured outline on top of the content, replacing every gradient.
void setGradientBackground(QWidget* view, const QList<QColor>& colors, float cornerRadius, float lineWidth,
                           float angle);
void addRadialGradient(QWidget* view, const QList<QColor>& colors);
void removeGradientLayer(QWidget* view);
void removeGradientLayers(QWidget* view);

// A blur loader over the view at half opacity, painted with `tint`.
void showBlurLoader(QWidget* view, const QColor& innerColor, const QColor& outerColor, const QColor& tint);
// A blur loader over the view at full opacity, painted with `tint`.
void addColorOverlay(QWidget* view, const QColor& innerColor, const QColor& outerColor, const QColor& tint);
void removeBlurLoader(QWidget* view);

// The short movement that an attention animation plays at the start of each cycle.
struct AttentionAnimation {
    QString keyPath;
    QVariant from;
    QVariant to;
    bool autoreverses = false;
    double duration = 0.2;
};
AttentionAnimation attentionAnimation(AnimateType type);
// Starts (under the key "iconShakeAnimation") or, with `start` false, stops
// every animation of the view's layer.
void animate(QWidget* view, bool start, AnimateType type);
// Cycle length of the running attention animation, in seconds (0 when none).
double attentionCycleLength(QWidget* view);

// An image of `rect` of the view at `scale` (the primary screen's when none);
// with `inset`, 4 points are cut from every side and the image is opaque.
// The live view is left as it was.
QImage snapshotImageInset(QWidget* view, std::optional<double> scale, bool inset, const QRectF& rect);
QImage snapshotImage(QWidget* view, std::optional<double> scale, const QRectF& rect);
QImage renderedImage(QWidget* view, std::optional<double> scale, const QRectF& rect);
void setContentScaleRecursively(QWidget* view, double scale);
double contentScale(const QWidget* view);

// Every descendant, depth first in pre-order.
QList<QWidget*> allSubviews(QWidget* view);
void debugSubviewBorders(QWidget* view);
// Replaces the blur tagged 111 with a new one in front of everything, pinned to the edges.
VisualEffectView* addTaggedBlur(QWidget* view, BlurStyle style);
// Keeps `subview` filling `view`.
void pinSubview(QWidget* view, QWidget* subview);

// The scroll area's content becomes as large as the union of its children's
// frames with the origin, scrolled to the top left.
void fitContentSizeToSubviews(QScrollArea* scrollArea);
// The active window, or nullptr.
QWidget* currentKeyWindow();

} // namespace ViewHelpers
