// The progress HUD: state machine, indicator choice and bezel layout.
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"
#include "widgets/feedback/hud/AnnularProgressView.h"
#include "widgets/feedback/hud/BarProgressView.h"
#include "widgets/feedback/helpers/FeedbackStyle.h"
#include "widgets/feedback/helpers/LayerEffect.h"
#include "widgets/feedback/hud/PDLProgressHUDDelegate.h"
#include "widgets/feedback/hud/ProgressHUDBackgroundView.h"
#include "widgets/feedback/hud/ProgressHUDRoundedButton.h"
#include "widgets/feedback/hud/RoundProgressView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

using feedback_detail::ActivityIndicatorView;
using feedback_detail::DispatchTimer;
using feedback_detail::LayerEffect;

namespace {

constexpr double kSpringSeconds = 0.3;
constexpr double kDisplayFrameSeconds = 1.0 / 60.0;

// The 30 × 30 picture of a status, drawn scaled to its box.
class HudImageView : public QWidget {
public:
    HudImageView(const QImage& image, QWidget* parent = nullptr)
        : QWidget(parent)
        , image_(image)
    {
        setGeometry(0, 0, 30, 30);
    }
    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
};

QSizeF intrinsicSize(const QWidget* view)
{
    if (!view)
        return {};
    if (auto* label = qobject_cast<const QLabel*>(view)) {
        if (label->text().isEmpty())
            return QSizeF(0, 0);
        return QSizeF(QFontMetricsF(label->font()).size(0, label->text()));
    }
    const QSize hint = view->sizeHint();
    if (hint.isValid())
        return QSizeF(hint);
    return QSizeF(view->size());
}

bool isShowing(const QWidget* view)
{
    return view && !view->isHidden() && intrinsicSize(view) != QSizeF(0, 0);
}

} // namespace

PDLProgressHUD::PDLProgressHUD(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , graceTimer(std::make_unique<DispatchTimer>())
    , minShowTimer(std::make_unique<DispatchTimer>())
    , hideDelayTimer(std::make_unique<DispatchTimer>())
    , progressObjectDisplayLink(std::make_unique<DispatchTimer>())
    , animationTimer_(std::make_unique<DispatchTimer>())
{
    setGeometry(frame);
    setHudAlpha(0);
    buildSubviews();
    updateIndicators();
    watchSuperview();
}

PDLProgressHUD::~PDLProgressHUD()
{
    if (superview_)
        superview_->removeEventFilter(this);
}

void PDLProgressHUD::buildSubviews()
{
    backgroundView = new ProgressHUDBackgroundView(rect(), this);
    backgroundView->setStyle(BackgroundStyle::solidColor);
    backgroundView->setColor(Qt::transparent);
    LayerEffect::of(backgroundView)->setOpacity(0);

    bezelView = new ProgressHUDBackgroundView(QRect(), this);
    bezelView->setCornerRadius(20);
    LayerEffect::of(bezelView)->setOpacity(0);
    bezelView->installEventFilter(this);
    // Tilt motion effects have no counterpart on the desktop; the flag stays
    // for callers that set it.

    auto makeLabel = [this](double size) {
        auto* made = new QLabel(bezelView);
        made->setAlignment(Qt::AlignCenter);
        made->setFont(feedback_detail::avenirLight(size));
        return made;
    };
    label = makeLabel(defaultLabelFontSize);
    detailsLabel = makeLabel(defaultDetailsLabelFontSize);
    button = new ProgressHUDRoundedButton(bezelView);
    button->setFont(feedback_detail::avenirLight(defaultDetailsLabelFontSize));
    button->setTitleColor(contentColor_);

    topSpacer = new QWidget(bezelView);
    topSpacer->hide();
    bottomSpacer = new QWidget(bezelView);
    bottomSpacer->hide();
    applyContentColor(contentColor_);
}

void PDLProgressHUD::setProgress(float progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    if (auto* view = qobject_cast<ProgressView*>(indicator_.data()))
        view->setProgress(progress_);
}

void PDLProgressHUD::setProgressObject(std::shared_ptr<HudProgressObject> object)
{
    if (object == progressObject_)
        return;
    progressObject_ = std::move(object);
    setProgressDisplayLinkRunning(true);
}

void PDLProgressHUD::setCustomView(QWidget* view)
{
    if (view == customView_)
        return;
    customView_ = view;
    if (mode_ == HudMode::customView)
        updateIndicators();
}

void PDLProgressHUD::setMode(HudMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    updateIndicators();
}

void PDLProgressHUD::setContentColor(const QColor& colour)
{
    if (colour == contentColor_)
        return;
    contentColor_ = colour;
    applyContentColor(colour);
}

void PDLProgressHUD::updateIndicators()
{
    auto replaceWith = [this](QWidget* made) {
        if (indicator_ && indicator_ != made) {
            indicator_->hide();
            indicator_->setParent(nullptr);
            if (indicator_ != customView_)
                indicator_->deleteLater();
        }
        indicator_ = made;
        if (made) {
            made->setParent(bezelView);
            made->show();
        }
    };

    switch (mode_) {
    case HudMode::determinate:
        if (!qobject_cast<RoundProgressView*>(indicator_.data()))
            replaceWith(new RoundProgressView());
        break;
    case HudMode::annularDeterminate:
        if (!qobject_cast<AnnularProgressView*>(indicator_.data()))
            replaceWith(new AnnularProgressView());
        break;
    case HudMode::determinateHorizontalBar:
        replaceWith(nullptr);
        replaceWith(new BarProgressView());
        break;
    case HudMode::customView:
        if (customView_ && customView_ != indicator_)
            replaceWith(customView_);
        break;
    case HudMode::text:
        replaceWith(nullptr);
        break;
    case HudMode::indeterminate:
        if (!qobject_cast<ActivityIndicatorView*>(indicator_.data())) {
            auto* spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::large);
            replaceWith(spinner);
            spinner->startAnimating();
        }
        break;
    }

    if (auto* view = qobject_cast<ProgressView*>(indicator_.data()))
        view->setProgress(progress_);
    applyContentColor(contentColor_);
    updateConstraints();
}

void PDLProgressHUD::applyContentColor(const QColor& colour)
{
    for (QLabel* text : {label, detailsLabel}) {
        if (!text)
            continue;
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, colour);
        text->setPalette(palette);
    }
    if (button)
        button->setTitleColor(colour);
    if (auto* spinner = qobject_cast<ActivityIndicatorView*>(indicator_.data())) {
        spinner->setColor(colour);
    } else if (auto* bar = qobject_cast<BarProgressView*>(indicator_.data())) {
        bar->setProgressColor(colour);
        bar->lineColor = colour;
    } else if (auto* circle = qobject_cast<CircleProcessView*>(indicator_.data())) {
        circle->setProgressTintColor(colour);
        circle->setBackgroundTintColor(Qt::transparent);
    }
}

void PDLProgressHUD::showStatus(const QString& text, const QImage& image)
{
    if (!image.isNull()) {
        setCustomView(new HudImageView(image));
        setMode(HudMode::customView);
    }
    label->setText(text);
    updateIndicators();
}

// ---- state machine -------------------------------------------------------

void PDLProgressHUD::show(bool animated)
{
    minShowTimer->cancel();
    isUseAnimation = animated;
    isFinished = false;
    if (graceTime > 0) {
        graceTimer->start(graceTime, [this] {
            if (isFinished)
                return;
            beginShowing(isUseAnimation.value_or(false));
        });
        return;
    }
    beginShowing(animated);
}

void PDLProgressHUD::hide(bool animated)
{
    graceTimer->cancel();
    isUseAnimation = animated;
    isFinished = true;
    if (minShowTime > 0 && showStarted) {
        const double elapsed = platform::Dispatch::now() - *showStarted;
        if (elapsed < minShowTime) {
            minShowTimer->start(minShowTime - elapsed, [this] { finishHiding(isUseAnimation.value_or(false)); });
            return;
        }
    }
    finishHiding(animated);
}

void PDLProgressHUD::beginShowing(bool animated)
{
    removeRunningAnimations();
    hideDelayTimer->cancel();
    showStarted = platform::Dispatch::now();
    setHudAlpha(1);
    setProgressDisplayLinkRunning(true);
    if (animated) {
        animateBezel(true, animationType, {});
    } else {
        LayerEffect::of(bezelView)->setOpacity(1);
        LayerEffect::of(backgroundView)->setOpacity(1);
    }
}

void PDLProgressHUD::finishHiding(bool animated)
{
    if (animated && showStarted) {
        showStarted.reset();
        animateBezel(false, animationType, [this] { didFinishHiding(); });
        return;
    }
    showStarted.reset();
    LayerEffect::of(bezelView)->setOpacity(0);
    LayerEffect::of(backgroundView)->setOpacity(1);
    didFinishHiding();
}

void PDLProgressHUD::didFinishHiding()
{
    hideDelayTimer->cancel();
    setProgressDisplayLinkRunning(false);
    progressObjectDisplayLink->cancel();
    if (isFinished) {
        setHudAlpha(0);
        if (removeFromSuperViewOnHide && parentWidget()) {
            if (superview_)
                superview_->removeEventFilter(this);
            superview_ = nullptr;
            setParent(nullptr);
            deleteLater();
        }
    }
    if (completionBlock)
        completionBlock();
    if (delegate)
        delegate->hudDidHide(this);
}

void PDLProgressHUD::animateBezel(bool animatingIn, HudAnimation type, std::function<void()> completion)
{
    if (type == HudAnimation::zoom)
        type = animatingIn ? HudAnimation::zoomIn : HudAnimation::zoomOut;
    constexpr double small = 0.5;
    constexpr double large = 1.5;
    LayerEffect* bezel = LayerEffect::of(bezelView);
    LayerEffect* background = LayerEffect::of(backgroundView);
    if (animatingIn && bezel->opacity() == 0.0) {
        if (type == HudAnimation::zoomIn)
            bezel->setScale(small, small);
        else if (type == HudAnimation::zoomOut)
            bezel->setScale(large, large);
    }

    double endScale = bezel->scaleX();
    if (animatingIn)
        endScale = 1.0;
    else if (type == HudAnimation::zoomIn)
        endScale = large;
    else if (type == HudAnimation::zoomOut)
        endScale = small;
    const double endAlpha = animatingIn ? 1.0 : 0.0;

    // What is drawn moves from where it is now; the end state is set when the
    // spring's time has passed on the dispatch clock.
    const double fromScale = bezel->scaleX();
    const double fromBezel = bezel->opacity();
    const double fromBackground = background->opacity();
    delete bezelAnimation_;
    bezelAnimation_ = new QVariantAnimation(this);
    bezelAnimation_->setStartValue(0.0);
    bezelAnimation_->setEndValue(1.0);
    bezelAnimation_->setDuration(int(kSpringSeconds * 1000));
    bezelAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(bezelAnimation_, &QVariantAnimation::valueChanged, this, [=](const QVariant& value) {
        const double t = value.toDouble();
        const double scale = fromScale + (endScale - fromScale) * t;
        bezel->setScale(scale, scale);
        bezel->setOpacity(fromBezel + (endAlpha - fromBezel) * t);
        background->setOpacity(fromBackground + (endAlpha - fromBackground) * t);
    });
    bezelAnimation_->start();

    pendingCompletion_ = std::move(completion);
    animationTimer_->start(kSpringSeconds, [this, bezel, background, endScale, endAlpha] {
        if (bezelAnimation_)
            bezelAnimation_->stop();
        bezel->setScale(endScale, endScale);
        bezel->setOpacity(endAlpha);
        background->setOpacity(endAlpha);
        if (auto done = std::exchange(pendingCompletion_, nullptr))
            done();
    });
}

void PDLProgressHUD::removeRunningAnimations()
{
    if (bezelAnimation_)
        bezelAnimation_->stop();
    animationTimer_->cancel();
    // A removed animation still reports its end, unfinished.
    if (auto done = std::exchange(pendingCompletion_, nullptr))
        done();
}

void PDLProgressHUD::setHudAlpha(double alpha)
{
    alpha_ = alpha;
    QWidget::setVisible(alpha > 0);
    if (alpha > 0)
        raise();
}

double PDLProgressHUD::bezelAlpha() const { return LayerEffect::of(bezelView)->opacity(); }

double PDLProgressHUD::backgroundAlpha() const { return LayerEffect::of(backgroundView)->opacity(); }

double PDLProgressHUD::bezelScale() const { return LayerEffect::of(bezelView)->scaleX(); }

bool PDLProgressHUD::isGracePending() const { return graceTimer->isPending(); }

bool PDLProgressHUD::isMinShowPending() const { return minShowTimer->isPending(); }

void PDLProgressHUD::setProgressDisplayLinkRunning(bool running)
{
    if (running && progressObject_) {
        if (!progressObjectDisplayLink->isPending())
            progressObjectDisplayLink->start(kDisplayFrameSeconds, [this] { updateProgressFromProgressObject(); });
    } else {
        progressObjectDisplayLink->cancel();
    }
}

void PDLProgressHUD::updateProgressFromProgressObject()
{
    if (!progressObject_)
        return;
    setProgress(float(progressObject_->fractionCompleted()));
    progressObjectDisplayLink->start(kDisplayFrameSeconds, [this] { updateProgressFromProgressObject(); });
}

// ---- class operations ----------------------------------------------------

PDLProgressHUD* PDLProgressHUD::hudForView(QWidget* view)
{
    if (!view)
        return nullptr;
    const QObjectList& children = view->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto* hud = qobject_cast<PDLProgressHUD*>(*it))
            return hud;
    }
    return nullptr;
}

PDLProgressHUD* PDLProgressHUD::present(QWidget* view, bool animated, const QString& text, const QImage& image)
{
    auto* hud = new PDLProgressHUD(view->rect(), view);
    hud->removeFromSuperViewOnHide = true;
    hud->raise();
    if (!text.isNull())
        hud->label->setText(text);
    if (!image.isNull()) {
        hud->setCustomView(new HudImageView(image));
        hud->setMode(HudMode::customView);
        hud->updateIndicators();
    }
    hud->show(animated);
    return hud;
}

bool PDLProgressHUD::dismiss(QWidget* view, bool animated)
{
    PDLProgressHUD* hud = hudForView(view);
    if (!hud)
        return false;
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
    return true;
}

void PDLProgressHUD::dismiss(QWidget* view) { dismiss(view, false); }

void PDLProgressHUD::statusBarOrientationDidChange()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

// ---- layout --------------------------------------------------------------

QList<QWidget*> PDLProgressHUD::stackViews() const
{
    QList<QWidget*> views{topSpacer};
    if (indicator_)
        views.append(indicator_.data());
    views << label << detailsLabel << button << bottomSpacer;
    return views;
}

void PDLProgressHUD::refreshPaddingConstraints()
{
    if (!constraintsBuilt_)
        return;
    const QList<QWidget*> views = stackViews();
    paddings_.clear();
    bool aboveVisible = false;
    for (int i = 1; i < views.size(); ++i) {
        const bool upper = isShowing(views[i - 1]);
        const bool lower = isShowing(views[i]);
        paddings_.append(lower && (upper || aboveVisible) ? defaultPadding : 0.0);
        aboveVisible = aboveVisible || upper;
    }
}

void PDLProgressHUD::updateConstraints()
{
    if (!bezelView)
        return;
    constraintsBuilt_ = true;
    refreshPaddingConstraints();
    const QList<QWidget*> views = stackViews();

    // Content: each view at least `margin` from the bezel's sides; the spacers
    // at least `margin` high and equal.
    double contentWidth = 0;
    double contentHeight = 0;
    QList<QSizeF> sizes;
    for (int i = 0; i < views.size(); ++i) {
        const bool spacer = views[i] == topSpacer || views[i] == bottomSpacer;
        const QSizeF size = spacer ? QSizeF(0, 0) : intrinsicSize(views[i]);
        sizes.append(size);
        contentWidth = std::max(contentWidth, size.width());
        contentHeight += size.height();
    }
    for (double padding : paddings_)
        contentHeight += padding;
    const double neededWidth = contentWidth + 2 * margin;
    const double neededHeight = contentHeight + 2 * margin;

    // The minimum size (and squareness) give way to the margins to the HUD's
    // edges; the content gives way to nothing.
    const double roomWidth = width() - 2 * margin;
    const double roomHeight = height() - 2 * margin;
    double wantWidth = neededWidth;
    double wantHeight = neededHeight;
    if (minSize != QSizeF(0, 0)) {
        wantWidth = std::max(wantWidth, minSize.width());
        wantHeight = std::max(wantHeight, minSize.height());
    }
    if (isSquare)
        wantWidth = wantHeight = std::max(wantWidth, wantHeight);
    const double bezelWidth = std::max(neededWidth, std::min(wantWidth, roomWidth));
    const double bezelHeight = std::max(neededHeight, std::min(wantHeight, roomHeight));

    // Centred with the offset, held `margin` inside the HUD.
    double x = width() / 2.0 + offset.x() - bezelWidth / 2;
    double y = height() / 2.0 + offset.y() - bezelHeight / 2;
    x = std::max(margin, std::min(x, width() - margin - bezelWidth));
    y = std::max(margin, std::min(y, height() - margin - bezelHeight));
    bezelView->setGeometry(QRectF(x, y, bezelWidth, bezelHeight).toRect());
    backgroundView->setGeometry(rect());

    const double spacer = margin + (bezelHeight - neededHeight) / 2;
    double top = 0;
    for (int i = 0; i < views.size(); ++i) {
        if (i > 0)
            top += paddings_.value(i - 1);
        const bool isSpacer = views[i] == topSpacer || views[i] == bottomSpacer;
        const QSizeF size = isSpacer ? QSizeF(bezelWidth - 2 * margin, spacer) : sizes[i];
        views[i]->setGeometry(QRectF((bezelWidth - size.width()) / 2, top, size.width(), size.height()).toRect());
        top += size.height();
    }
}

void PDLProgressHUD::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateConstraints();
}

void PDLProgressHUD::mousePressEvent(QMouseEvent* event)
{
    // The HUD covers its view and keeps touches from what lies beneath.
    event->accept();
}

bool PDLProgressHUD::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchSuperview();
    return QWidget::event(event);
}

bool PDLProgressHUD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == superview_ && event->type() == QEvent::Resize)
        statusBarOrientationDidChange();
    else if (watched == bezelView && event->type() == QEvent::LayoutRequest)
        updateConstraints();
    return QWidget::eventFilter(watched, event);
}

void PDLProgressHUD::watchSuperview()
{
    if (superview_ == parentWidget())
        return;
    if (superview_)
        superview_->removeEventFilter(this);
    superview_ = parentWidget();
    if (superview_)
        superview_->installEventFilter(this);
}
