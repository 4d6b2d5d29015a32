// View helpers: layers, blur, gradients, loaders, attention animations, snapshots.
#include "widgets/feedback/helpers/ViewHelpers.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/LayerEffect.h"
#include "widgets/feedback/helpers/Spinner.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace ViewHelpers {

namespace {

// Gives ordinary widgets borders, shadows, gradients, blurs, loaders and attention movements, and
// takes snapshots of them. Looks live in helper children that are found again by type among a
// widget's direct children, in a LayerEffect for opacity, shadow, scale and rotation, and in
// dynamic properties for small values. A Layer is made on first request and keeps two sets of
// border values: the stored ones, and the presented ones that it paints and animations move. Its
// animations are owned by key, so starting one replaces its namesake.
constexpr const char* kTagProperty = "vlViewTag";
constexpr const char* kScaleProperty = "vlContentScale";
constexpr const char* kCycleProperty = "vlAttentionCycle";
constexpr int kTaggedBlur = 111;

// Keeps a child the size of its parent.
class ParentPin : public QObject {
public:
    // The pin is a child of the widget it pins and dies with it. It watches the parent found here,
    // so the child must already have one; without a parent the pin does nothing.
    explicit ParentPin(QWidget* child)
        : QObject(child)
        , child_(child)
    {
        if (child->parentWidget()) {
            child->parentWidget()->installEventFilter(this);
            child->setGeometry(child->parentWidget()->rect());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Comparing with the current parent ignores resizes of a former one after the child has
        // moved elsewhere.
        if (event->type() == QEvent::Resize && child_ && watched == child_->parentWidget())
            child_->setGeometry(child_->parentWidget()->rect());
        return false;
    }

private:
    QPointer<QWidget> child_;
};

// Unparenting takes the view out of child lookups at once, so a replacement can be added straight
// away. The deletion itself waits for the event loop, which lets code still running in the view
// finish.
void detach(QWidget* view)
{
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

template <typename T>
QList<T*> directChildren(QWidget* view)
{
    // Only direct children count, so helpers that belong to nested widgets are left alone.
    return view->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// Runs after `seconds` on the dispatch clock unless the layer has gone.
void afterDuration(Layer* layer, double seconds, const QString& key, QAbstractAnimation* animation)
{
    QPointer<Layer> guard(layer);
    QPointer<QAbstractAnimation> running(animation);
    platform::Dispatch::mainAfter(seconds, [guard, running, key] {
        // The key may hold a newer animation by now. If a 0.7 s run is replaced after 0.5 s, the
        // first timer finds another pointer and leaves the second run going.
        if (guard && running && guard->animation(key) == running)
            guard->removeAnimation(key);
    });
}

} // namespace

// ---- Layer ---------------------------------------------------------------

Layer::Layer(QWidget* view)
    : QWidget(view)
{
    // The layer covers the whole view, so mouse events have to pass through it to reach the
    // content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->rect());
    view->installEventFilter(this);
    raise();
    show();
}

Layer::~Layer()
{
    // The animations are children; left to the widget's own teardown they
    // would be deleted after this object stopped being a Layer, and their
    // destroyed() hooks would call Layer members on a dying object.
    animations_.clear();
    // Asking for children instead of reading the map also finds animations already removed by key
    // whose deferred deletion is still pending.
    const QList<QAbstractAnimation*> owned =
        findChildren<QAbstractAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    for (QAbstractAnimation* animation : owned) {
        // Cuts the destroyed() hooks that the border animations connect to this layer, before the
        // deletion would fire them.
        QObject::disconnect(animation, nullptr, this, nullptr);
        delete animation;
    }
}

// Stores the width and shows it immediately. Code that wants a gradual change must put the
// presented width back afterwards, as animateBorderWidth does.
void Layer::setBorderWidth(double width)
{
    borderWidth_ = width;
    setPresentedBorderWidth(width);
}

void Layer::setBorderColor(const std::optional<QColor>& colour)
{
    borderColor_ = colour;
    // An unset colour stays unset in storage but is painted black.
    setPresentedBorderColor(colour.value_or(QColor(Qt::black)));
}

void Layer::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

void Layer::setShadowRadius(double radius)
{
    shadowRadius_ = radius;
    applyShadow();
}

void Layer::setShadowOpacity(double opacity)
{
    shadowOpacity_ = opacity;
    applyShadow();
}

void Layer::setShadowOffset(const QPointF& offset)
{
    shadowOffset_ = offset;
    applyShadow();
}

void Layer::setShadowColor(const std::optional<QColor>& colour)
{
    shadowColor_ = colour;
    applyShadow();
}

void Layer::applyShadow()
{
    // The effect draws the view's pixels, so the shadow lives there; a view
    // that never cast one gets no effect.
    QWidget* view = parentWidget();
    auto* effect = qobject_cast<feedback_detail::LayerEffect*>(view->graphicsEffect());
    // Once an effect exists it is updated even for an invisible shadow, since that is how an
    // earlier shadow gets cleared.
    if (!effect && (shadowOpacity_ <= 0 || !shadowColor_))
        return;
    if (!effect)
        effect = feedback_detail::LayerEffect::of(view);
    feedback_detail::LayerEffect::Shadow shadow;
    shadow.color = shadowColor_.value_or(QColor(Qt::transparent));
    shadow.opacity = std::clamp(shadowOpacity_, 0.0, 1.0);
    shadow.offset = shadowOffset_;
    shadow.radius = std::max(0.0, shadowRadius_);
    effect->setShadow(shadow);
}

void Layer::setPresentedBorderWidth(double width)
{
    presentedWidth_ = width;
    update();
}

void Layer::setPresentedBorderColor(const QColor& colour)
{
    presentedColour_ = colour;
    update();
}

// Takes ownership of the animation and starts it. Whatever ran under the same key is stopped
// first, so two animations never drive one key.
void Layer::addAnimation(const QString& key, QAbstractAnimation* animation)
{
    removeAnimation(key);
    animation->setParent(this);
    animations_.insert(key, animation);
    animation->start();
}

void Layer::removeAnimation(const QString& key)
{
    // Taken out of the map before stopping, so the key already reads as free to anything that
    // reacts to the stop. Deletion is deferred because the call may come from the animation's own
    // signal.
    if (QAbstractAnimation* old = animations_.take(key)) {
        old->stop();
        old->deleteLater();
    }
}

void Layer::removeAllAnimations()
{
    // Works on a copy of the keys, as each removal changes the map.
    const QStringList keys = animations_.keys();
    for (const QString& key : keys)
        removeAnimation(key);
    // The removed animations are deleted later, so the resting border is restored here instead of
    // waiting for their destroyed() hooks. Scale and rotation have no such hooks and are reset
    // below.
    setPresentedBorderWidth(borderWidth_);
    setPresentedBorderColor(borderColor_.value_or(QColor(Qt::black)));
    if (auto* effect = qobject_cast<feedback_detail::LayerEffect*>(parentWidget()->graphicsEffect())) {
        effect->setScale(1, 1);
        effect->setRotation(0);
    }
}

void Layer::paintEvent(QPaintEvent*)
{
    if (presentedWidth_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = presentedWidth_ / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(presentedColour_, presentedWidth_));
    painter.setBrush(Qt::NoBrush);
    // The pen runs along the middle of the border. With a corner radius of 10 and a width of 6 the
    // line gets radius 7, which puts the outer edge back at 10.
    const double radius = std::max(0.0, cornerRadius_ - inset);
    painter.drawRoundedRect(box, radius, radius);
}

bool Layer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
    }
    return false;
}

// ---- GradientLayer -------------------------------------------------------

GradientLayer::GradientLayer(QWidget* view)
    : QWidget(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {
// Paints a view's behind-content gradient layers before the view paints itself.
class BehindContentPainter : public QObject {
public:
    // An event filter sees the paint event before the view does, so what is drawn here ends up
    // under the view's own painting. One painter object serves all the gradients of its view.
    explicit BehindContentPainter(QWidget* view)
        : QObject(view)
    {
        setObjectName(QStringLiteral("vlBehindContentPainter"));
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != parent())
            return false;
        auto* view = static_cast<QWidget*>(watched);
        const auto layers = view->findChildren<GradientLayer*>(QString(), Qt::FindDirectChildrenOnly);
        // Views whose gradients are all in front are passed on without opening a painter.
        bool any = false;
        for (GradientLayer* layer : layers)
            any = any || layer->isBehindContent();
        if (!any)
            return false;
        // This painter is local and ends on return, before the view opens its own; a paint device
        // takes one painter at a time.
        QPainter painter(view);
        for (GradientLayer* layer : layers) {
            if (!layer->isBehindContent())
                continue;
            painter.save();
            // The gradient draws from its own origin, so its position within the view has to be
            // added.
            painter.translate(layer->pos());
            layer->paintGradient(painter);
            painter.restore();
        }
        return false;
    }
};
} // namespace

// The widget is hidden and serves as a store of geometry and colours, while the view's filter does
// the drawing. Set the look before calling this, as the last step asks the view to repaint.
void GradientLayer::placeBehindContent()
{
    behind_ = true;
    lower();
    hide();
    QWidget* view = parentWidget();
    // The object name marks a view that already has its painter; a second one would draw each
    // gradient twice.
    if (view && !view->findChild<QObject*>(QStringLiteral("vlBehindContentPainter"), Qt::FindDirectChildrenOnly))
        new BehindContentPainter(view);
    if (view)
        view->update();
}

void GradientLayer::placeInFront()
{
    // With the flag cleared the filter skips this gradient, and the shown widget paints itself.
    behind_ = false;
    raise();
    show();
}

void GradientLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGradient(painter);
}

void GradientLayer::paintGradient(QPainter& painter) const
{
    if (colors.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    QGradientStops stops;
    for (int i = 0; i < colors.size(); ++i) {
        // Colours without a location are spread evenly: three give 0, 0.5 and 1. A single colour
        // sits at 0, which avoids dividing by zero. The clamp keeps stops in the range Qt accepts.
        const double at = i < locations.size() ? locations[i]
                                               : (colors.size() == 1 ? 0.0 : double(i) / (colors.size() - 1));
        stops.append({std::clamp(at, 0.0, 1.0), colors[i]});
    }
    const QPointF start(box.width() * startPoint.x(), box.height() * startPoint.y());
    const QPointF end(box.width() * endPoint.x(), box.height() * endPoint.y());
    QBrush brush;
    if (type == Type::radial) {
        // Elliptical in the layer's unit square: the end point marks the radius.
        QRadialGradient radial(QPointF(startPoint.x(), startPoint.y()),
                               std::hypot(endPoint.x() - startPoint.x(), endPoint.y() - startPoint.y()));
        // Object mode stretches the unit square over the filled shape, so a circle becomes an
        // ellipse in an oblong view. From (0.5, 0.5) to (1, 1) the radius is about 0.707.
        radial.setCoordinateMode(QGradient::ObjectMode);
        radial.setStops(stops);
        brush = QBrush(radial);
    } else {
        QLinearGradient linear(start, end);
        linear.setStops(stops);
        brush = QBrush(linear);
    }
    QPainterPath path;
    if (maskLineWidth) {
        QPainterPath outline;
        outline.addRoundedRect(box, cornerRadius, cornerRadius);
        QPainterPathStroker stroker;
        stroker.setWidth(*maskLineWidth);
        // The stroke is centred on the outline, and intersecting it with the shape keeps the inner
        // half: a mask width of 4 shows a band of 2 points.
        path = stroker.createStroke(outline).intersected([&] {
            QPainterPath clip;
            clip.addRoundedRect(box, cornerRadius, cornerRadius);
            return clip;
        }());
    } else {
        path.addRoundedRect(box, cornerRadius, cornerRadius);
    }
    painter.fillPath(path, brush);
}

// ---- small accessors -----------------------------------------------------

Layer* layer(QWidget* view)
{
    // Callers share one layer per view. The view owns it as a child, so the pointer is good only
    // as long as the view lives.
    if (auto* existing = view->findChild<Layer*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Layer(view);
}

double alpha(const QWidget* view)
{
    // Reading does not create an effect; a view without one counts as opaque.
    if (auto* effect = qobject_cast<feedback_detail::LayerEffect*>(view->graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

void setAlpha(QWidget* view, double value) { feedback_detail::LayerEffect::of(view)->setOpacity(value); }

void setViewTag(QWidget* view, int tag) { view->setProperty(kTagProperty, tag); }

// An unset property reads as 0, so untagged views all carry tag 0 and looking for 0 finds the
// first of them.
int viewTag(const QWidget* view) { return view->property(kTagProperty).toInt(); }

QWidget* viewWithTag(QWidget* view, int tag)
{
    if (!view)
        return nullptr;
    // The view itself is tested first, then each child's subtree in turn, so the first match in
    // depth-first order wins.
    if (viewTag(view) == tag)
        return view;
    for (QWidget* child : directChildren<QWidget>(view)) {
        if (QWidget* found = viewWithTag(child, tag))
            return found;
    }
    return nullptr;
}

// ---- blur ----------------------------------------------------------------

void addBlurBackground(QWidget* view, BlurStyle style)
{
    // The view's own fill is switched off so that the blur, lowered beneath the other children,
    // provides the background.
    view->setAutoFillBackground(false);
    auto* blur = new VisualEffectView(style, view);
    blur->lower();
    new ParentPin(blur);
    blur->show();
}

void removeBlurViews(QWidget* view)
{
    // Takes away one blur per call, the first found. addBlurBackground does not look for an
    // existing one, so two calls to it need two removals.
    const QList<VisualEffectView*> blurs = directChildren<VisualEffectView>(view);
    if (!blurs.isEmpty())
        detach(blurs.first());
}

VisualEffectView* addTaggedBlur(QWidget* view, BlurStyle style)
{
    // The search covers the whole subtree, so a tagged blur deeper down is replaced too. If the
    // view itself carries the tag, it is kept.
    if (QWidget* old = viewWithTag(view, kTaggedBlur); old && old != view)
        detach(old);
    auto* blur = new VisualEffectView(style, view);
    setViewTag(blur, kTaggedBlur);
    new ParentPin(blur);
    blur->raise();
    blur->show();
    return blur;
}

void pinSubview(QWidget* view, QWidget* subview)
{
    // A widget that is not a direct child is left as it is, since the pin would fit it to some
    // other parent.
    if (subview->parentWidget() != view)
        return;
    new ParentPin(subview);
}

// ---- borders -------------------------------------------------------------

void animateBorderWidth(QWidget* view, double width, double duration)
{
    Layer* l = layer(view);
    auto* animation = new QVariantAnimation;
    // Starts from the width on screen, so a run that replaces an unfinished one continues without
    // a jump.
    animation->setStartValue(l->presentedBorderWidth());
    animation->setEndValue(width);
    animation->setDuration(int(duration * 1000));
    QObject::connect(animation, &QVariantAnimation::valueChanged, l,
                     [l](const QVariant& v) { l->setPresentedBorderWidth(v.toDouble()); });
    // Storing the target also presents it at once, so the next line puts the starting width back
    // before the animation begins.
    l->setBorderWidth(width);
    l->setPresentedBorderWidth(animation->startValue().toDouble());
    l->addAnimation(QStringLiteral("Width"), animation);
    // The dispatch clock removes the animation when its time is up; its deletion then fires the
    // hook below.
    afterDuration(l, duration, QStringLiteral("Width"), animation);
    // The model value is the target; the end of the animation shows it.
    QObject::connect(animation, &QObject::destroyed, l, [l] { l->setPresentedBorderWidth(l->borderWidth()); });
}

void animateBorderColor(QWidget* view, const QColor& colour, double duration)
{
    Layer* l = layer(view);
    // The start is the stored colour, not the presented one, which is why setWhiteBorder stores
    // white just before calling this.
    const QColor from = l->borderColor().value_or(QColor(Qt::black));
    auto* animation = new QVariantAnimation;
    animation->setStartValue(from);
    animation->setEndValue(colour);
    animation->setDuration(int(duration * 1000));
    QObject::connect(animation, &QVariantAnimation::valueChanged, l,
                     [l](const QVariant& v) { l->setPresentedBorderColor(v.value<QColor>()); });
    l->setBorderColor(colour);
    l->setPresentedBorderColor(from);
    l->addAnimation(QStringLiteral("borderColor"), animation);
    afterDuration(l, duration, QStringLiteral("borderColor"), animation);
    QObject::connect(animation, &QObject::destroyed, l,
                     [l] { l->setPresentedBorderColor(l->borderColor().value_or(QColor(Qt::black))); });
}

void setWhiteBorder(QWidget* view)
{
    Layer* l = layer(view);
    // While an earlier flash runs, the stored width is already the resting one, so repeated
    // flashes do not thicken the border. A width of 1 jumps to 2 and shrinks back to 1 in 0.7 s.
    const double width = l->borderWidth();
    l->setBorderWidth(2);
    animateBorderWidth(view, width, 0.7);
    // A layer without a colour of its own returns to the default opaque black,
    // which at the returning width shows nothing once the flash is over.
    const QColor colour = l->borderColor().value_or(QColor(Qt::black));
    l->setBorderColor(QColor(Qt::white));
    animateBorderColor(view, colour, 0.7);
}

void flashIndigoBorder(QWidget* view)
{
    Layer* l = layer(view);
    const double width = l->borderWidth();
    l->setBorderWidth(6);
    l->setBorderColor(QColor(88, 86, 214)); // the system indigo
    l->setShadowRadius(30);
    // Only the width goes back, over two seconds; the indigo colour and the shadow radius stay on
    // the layer.
    animateBorderWidth(view, width, 2.0);
}

// ---- gradients -----------------------------------------------------------

std::pair<QPointF, QPointF> gradientPoints(float angle)
{
    const float t = angle / 360.0f;
    auto s = [](float x) {
        // The squared sine stays within 0..1 and repeats every full turn. At 0 degrees the points
        // are (0.5, 0) and (0.5, 1), top to bottom; at 90 they are (0, 0.5) and (1, 0.5), left to
        // right.
        const float v = std::sin(x * 0.5f * 6.283185f);
        return v * v;
    };
    return {QPointF(s(t + 0.75f), s(t)), QPointF(s(t + 0.25f), s(t + 0.5f))};
}

QList<GradientLayer*> gradientLayers(QWidget* view) { return directChildren<GradientLayer>(view); }

void addGradientBorder(QWidget* view, const QList<QColor>& colors, float angle, float cornerRadius)
{
    const QList<GradientLayer*> existing = gradientLayers(view);
    // Any gradient already on the view is only fitted to its size; the colours, angle and radius
    // passed in are then ignored. To change them, remove the old gradient first.
    if (!existing.isEmpty()) {
        existing.first()->setGeometry(view->rect());
        view->update();
        return;
    }
    auto* gradient = new GradientLayer(view);
    gradient->setGeometry(QRect(QPoint(0, 0), view->size()));
    gradient->colors = colors;
    const auto [start, end] = gradientPoints(angle);
    gradient->startPoint = start;
    gradient->endPoint = end;
    gradient->cornerRadius = cornerRadius;
    gradient->placeBehindContent();
}

void setGradientBackground(QWidget* view, const QList<QColor>& colors, float cornerRadius, float lineWidth,
                           float angle)
{
    // Clears gradients from the other helpers as well, so the new ring is the only one left.
    removeGradientLayers(view);
    Layer* l = layer(view);
    // The plain border would otherwise be drawn along the same edge as the gradient ring.
    l->setBorderWidth(0);
    l->setCornerRadius(cornerRadius);
    auto* gradient = new GradientLayer(view);
    gradient->setGeometry(QRect(QPoint(0, 0), view->size()));
    gradient->colors = colors;
    const auto [start, end] = gradientPoints(angle);
    gradient->startPoint = start;
    gradient->endPoint = end;
    gradient->cornerRadius = cornerRadius;
    gradient->maskLineWidth = lineWidth;
    gradient->placeInFront();
}

void addRadialGradient(QWidget* view, const QList<QColor>& colors)
{
    auto* gradient = new GradientLayer(view);
    gradient->setGeometry(QRect(QPoint(0, 0), view->size()));
    gradient->colors = colors;
    gradient->startPoint = QPointF(0.5, 0.5);
    gradient->endPoint = QPointF(1, 1);
    // With two colours the first is solid up to 0.6 of the radius, blends until 0.8, and the
    // second fills the rest. The middle of a side lies at 0.5 / 0.707, about 0.71, so it falls
    // inside the blend.
    gradient->locations = {0.6, 0.8};
    gradient->type = GradientLayer::Type::radial;
    gradient->placeBehindContent();
}

void removeGradientLayer(QWidget* view)
{
    const QList<GradientLayer*> gradients = gradientLayers(view);
    if (!gradients.isEmpty())
        detach(gradients.first());
}

void removeGradientLayers(QWidget* view)
{
    // The loop walks a list made beforehand, so detaching children does not disturb it.
    for (GradientLayer* gradient : gradientLayers(view))
        detach(gradient);
}

// ---- blur loader ---------------------------------------------------------

namespace {
BlurLoader* makeLoader(QWidget* view, const QColor& innerColor, const QColor& outerColor, const QColor& tint)
{
    auto* loader = new BlurLoader(view->rect(), view);
    // The spinner picks up its ring colours when it draws, so they are set before the loader is
    // shown.
    loader->spinner->innerColor = innerColor;
    loader->spinner->outerColor = outerColor;
    loader->blurColor = tint;
    loader->setBackgroundColor(tint);
    loader->raise();
    loader->show();
    return loader;
}
} // namespace

void showBlurLoader(QWidget* view, const QColor& innerColor, const QColor& outerColor, const QColor& tint)
{
    BlurLoader* loader = makeLoader(view, innerColor, outerColor, tint);
    // Half opacity is the only difference from addColorOverlay.
    setAlpha(loader, 0.5);
}

void addColorOverlay(QWidget* view, const QColor& innerColor, const QColor& outerColor, const QColor& tint)
{
    makeLoader(view, innerColor, outerColor, tint);
}

void removeBlurLoader(QWidget* view)
{
    // Finds loaders from either function above and removes the first; each call to them added one
    // of its own.
    const QList<BlurLoader*> loaders = directChildren<BlurLoader>(view);
    if (!loaders.isEmpty())
        detach(loaders.first());
}

// ---- attention animations ------------------------------------------------

AttentionAnimation attentionAnimation(AnimateType type)
{
    const QString rotation = QStringLiteral("transform.rotation.z");
    // The flips share the wiggle's movement, from -0.1 to 0.1 radians. Reversing movements take
    // twice the listed duration, 0.4 s instead of 0.2 s.
    switch (type) {
    case AnimateType::wiggle:
    case AnimateType::flipY:
    case AnimateType::flipX:
        return {rotation, -0.1, 0.1, true, 0.2};
    case AnimateType::spin:
        return {rotation, 0.0, 3.141592653589793, false, 0.2};
    case AnimateType::scale:
        return {QStringLiteral("transform.scale"), QVariant::fromValue(QList<double>{1.0, 1.0, 1.0}),
                QVariant::fromValue(QList<double>{1.05, 1.05, 1.05}), true, 0.2};
    case AnimateType::squish:
        return {QStringLiteral("transform.scale.y"), 1.0, 0.9, true, 0.2};
    }
    // A type without a case above gets the wiggle.
    return {rotation, -0.1, 0.1, true, 0.2};
}

void animate(QWidget* view, bool start, AnimateType type)
{
    Layer* l = layer(view);
    if (!start) {
        // Stopping clears every animation on the layer, running border animations included.
        l->removeAllAnimations();
        view->setProperty(kCycleProperty, QVariant());
        return;
    }
    // One cycle: the short movement at its start, then rest; 5 to 7 s long.
    double cycle = 0;
    do {
        // Narrowing to float can round a number just below 1 up to 1, which would give exactly 7;
        // such a draw is repeated, so the cycle stays under 7.
        cycle = 5.0 + 2.0 * double(float(QRandomGenerator::global()->generateDouble()));
    } while (cycle >= 7.0);
    view->setProperty(kCycleProperty, cycle);

    const AttentionAnimation move = attentionAnimation(type);
    feedback_detail::LayerEffect* effect = feedback_detail::LayerEffect::of(view);
    auto* group = new QVariantAnimation;
    group->setStartValue(0.0);
    // The animated value is the time in seconds within the cycle, so the lambda can compare it
    // directly with the movement's duration.
    group->setEndValue(cycle);
    group->setDuration(int(cycle * 1000));
    // The platform repeats "the greatest finite float" times: for ever here.
    group->setLoopCount(-1);
    QObject::connect(group, &QVariantAnimation::valueChanged, view, [effect, move](const QVariant& value) {
        const double t = value.toDouble();
        double phase = 0; // 0 at rest, 1 at the end point of the movement
        bool active = true;
        // For a wiggle, t = 0.1 gives phase 0.5 and angle 0, t = 0.2 reaches 0.1 radians, and t =
        // 0.3 is back at phase 0.5. From 0.4 on it rests. A spin does not reverse: it nears half a
        // turn and then snaps to 0.
        if (t < move.duration)
            phase = t / move.duration;
        else if (move.autoreverses && t < 2 * move.duration)
            phase = 1.0 - (t - move.duration) / move.duration;
        else
            active = false;
        auto lerp = [phase](double a, double b) { return a + (b - a) * phase; };
        if (!active) {
            effect->setScale(1, 1);
            effect->setRotation(0);
            return;
        }
        if (move.keyPath == QLatin1String("transform.rotation.z")) {
            effect->setRotation(lerp(move.from.toDouble(), move.to.toDouble()));
        } else if (move.keyPath == QLatin1String("transform.scale")) {
            // Of the three scale factors only the first is used, for both axes.
            const double s = lerp(move.from.value<QList<double>>().value(0), move.to.value<QList<double>>().value(0));
            effect->setScale(s, s);
        } else {
            effect->setScale(1, lerp(move.from.toDouble(), move.to.toDouble()));
        }
    });
    // All types share this key, so a new attention animation replaces the running one whatever its
    // type.
    l->addAnimation(QStringLiteral("iconShakeAnimation"), group);
}

// Gives 0 when no cycle is set, which is also the state after stopping.
double attentionCycleLength(QWidget* view) { return view->property(kCycleProperty).toDouble(); }

// ---- snapshots -----------------------------------------------------------

QImage snapshotImageInset(QWidget* view, std::optional<double> scale, bool inset, const QRectF& rect)
{
    double factor = scale.value_or(0);
    if (!scale) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        factor = screen ? screen->devicePixelRatio() : 1.0;
    }
    QRectF area = rect;
    if (inset)
        area.adjust(4, 4, -4, -4);
    // An area of 100 by 50 with the inset becomes 92 by 42, or 184 by 84 pixels at factor 2. The
    // floor of one pixel keeps an empty area from giving a null image.
    const QSize pixels(qMax(1, qRound(area.width() * factor)), qMax(1, qRound(area.height() * factor)));
    QImage image(pixels, inset ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in the view's points and the pixels follow from the
    // factor.
    image.setDevicePixelRatio(factor);
    image.fill(inset ? Qt::black : Qt::transparent);
    // Rendering into the image leaves the live view tree untouched.
    QPainter painter(&image);
    // The region's top left corner lands on the image's origin, so the chosen area needs no shift
    // of its own. It is widened to whole points first.
    view->render(&painter, QPoint(), QRegion(area.toAlignedRect()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

QImage snapshotImage(QWidget* view, std::optional<double> scale, const QRectF& rect)
{
    return snapshotImageInset(view, scale, false, rect);
}

QImage renderedImage(QWidget* view, std::optional<double> scale, const QRectF& rect)
{
    return snapshotImage(view, scale, rect);
}

void setContentScaleRecursively(QWidget* view, double scale)
{
    // The scale is only recorded, on the view and the descendants it has now; widgets added later
    // report their device ratio through contentScale.
    view->setProperty(kScaleProperty, scale);
    for (QWidget* child : directChildren<QWidget>(view))
        setContentScaleRecursively(child, scale);
}

double contentScale(const QWidget* view)
{
    const QVariant value = view->property(kScaleProperty);
    return value.isValid() ? value.toDouble() : view->devicePixelRatioF();
}

// ---- tree and layout utilities -------------------------------------------

QList<QWidget*> allSubviews(QWidget* view)
{
    QList<QWidget*> result;
    for (QWidget* child : directChildren<QWidget>(view)) {
        // A child comes before its own descendants, and the starting view is not in the list.
        // Helper children such as layers and gradients are.
        result.append(child);
        result.append(allSubviews(child));
    }
    return result;
}

void debugSubviewBorders(QWidget* view)
{
    // The list is complete before any layer is created, so the new layers are not visited.
    // Existing ones are skipped below, or they would be given layers themselves.
    const QList<QWidget*> views = allSubviews(view);
    for (QWidget* each : views) {
        if (qobject_cast<Layer*>(each))
            continue;
        Layer* l = layer(each);
        l->setBorderWidth(1);
        l->setBorderColor(QColor(Qt::magenta));
    }
}

void fitContentSizeToSubviews(QScrollArea* scrollArea)
{
    QWidget* content = scrollArea->widget();
    if (!content)
        return;
    // The union of the origin with every child's frame.
    int right = 0;
    int bottom = 0;
    for (QWidget* child : directChildren<QWidget>(content)) {
        const QRect frame = child->geometry();
        right = std::max(right, frame.x() + frame.width());
        bottom = std::max(bottom, frame.y() + frame.height());
    }
    content->resize(right, bottom);
    scrollArea->horizontalScrollBar()->setValue(0);
    scrollArea->verticalScrollBar()->setValue(0);
}

// Null while none of the application's windows is active.
QWidget* currentKeyWindow() { return QApplication::activeWindow(); }

} // namespace ViewHelpers
