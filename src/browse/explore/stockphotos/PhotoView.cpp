// See PhotoView.h.
#include "browse/explore/stockphotos/PhotoView.h"

#include "browse/explore/stockphotos/ImageCache.h"
#include "browse/explore/stockphotos/UrlQueryItems.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/helpers/GradientView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {
// Fractions in the form the service reads: "300.0", "412.5".
QString decimalText(double value)
{
    QString text = QString::number(value, 'f', 6);
    // Trailing zeros go one by one until the text ends in ".0" or another digit: "412.500000"
    // becomes "412.5", and "300.000000" stops at "300.0".
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}
} // namespace

// The gradient is created before the label, so the label is stacked above it. Both let mouse
// events through to this view.
PhotoView::PhotoView(QWidget* parent)
    : QWidget(parent), imageDownloader_(std::make_unique<ImageDownloader>(ImageCache::cache()))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    gradientView_ = new GradientView(this);
    gradientView_->colors = {{Qt::transparent, 0.0}, {QColor(0, 0, 0, 128), 1.0}};
    gradientView_->updateGradient();
    gradientView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    userNameLabel_ = new QLabel(this);
    userNameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    userNameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    styleLabel();
    setShowsUsername(true);
}

PhotoView::~PhotoView() = default;

double PhotoView::screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

void PhotoView::setShowsUsername(bool shows)
{
    showsUsername_ = shows;
    userNameLabel_->setVisible(shows);
    gradientView_->setVisible(shows);
}

void PhotoView::styleLabel()
{
    // Narrow (compact) views use the smaller size.
    const QWidget* top = window();
    // A window exactly 600 wide is not compact, nor is one that has no width yet. configure runs
    // this again, because the view may have been in another window, or none, when it was built.
    const bool compact = top && top->width() > 0 && top->width() < 600;
    userNameLabel_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), compact ? 10 : 13));
    userNameLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179); background: transparent;"));
}

void PhotoView::configure(const UnsplashPhoto& photo, bool showsUsername)
{
    setShowsUsername(showsUsername);
    userNameLabel_->setText(photo.user.creditName() + QStringLiteral(" - Unsplash"));
    placeholder_ = photo.color.value_or(QColor(Qt::transparent));
    styleLabel();
    update();

    const std::optional<QUrl> regular = photo.url(UnsplashPhoto::URLKind::regular);
    if (!regular)
        return;
    // The view's current size goes into the URL, so the view needs its frame before configure is
    // called. At scale 2, a 200-point width asks for "400.0".
    const double scale = screenScale();
    const QUrl sized = appendingQueryItems(*regular, {{QStringLiteral("max-w"), decimalText(width() * scale)},
                                                      {QStringLiteral("max-h"), decimalText(height() * scale)}});
    requestedURL_ = sized;
    std::weak_ptr<int> alive = alive_;
    ImageDownloader* downloader = imageDownloader_.get();
    imageDownloader_->downloadPhoto(sized, [this, alive, downloader](const QImage& image, bool isCached) {
        // The order matters: the downloader belongs to the view, so it may be touched only once
        // the token shows that the view still exists. alive_ is the last member declared and so
        // the first destroyed, which makes it expire before the downloader goes.
        if (alive.expired() || downloader->isCancelled())
            return;
        setImage(image, !isCached);
    });
}

void PhotoView::prepareForReuse()
{
    userNameLabel_->clear();
    placeholder_ = Qt::transparent;
    image_ = QImage();
    // A negative start means no fade, which also makes a fade frame still pending stop without
    // drawing.
    fadeStartedAt_ = -1;
    imageDownloader_->cancel();
    update();
}

void PhotoView::setImage(const QImage& image, bool fade)
{
    image_ = image;
    fadeStartedAt_ = fade ? platform::Dispatch::now() : -1;
    update();
    if (fade)
        scheduleFadeFrame();
}

double PhotoView::imageOpacity() const
{
    if (image_.isNull())
        return 0;
    if (fadeStartedAt_ < 0)
        return 1;
    // 0.1 seconds into the fade gives 0.1 / 0.25 = 0.4.
    return std::clamp((platform::Dispatch::now() - fadeStartedAt_) / fadeSeconds, 0.0, 1.0);
}

void PhotoView::scheduleFadeFrame()
{
    std::weak_ptr<int> alive = alive_;
    platform::Dispatch::mainAfter(1.0 / 60, [this, alive] {
        // Each frame schedules the next until the picture is fully opaque. Setting the start back
        // to -1 then ends the chain and lets imageOpacity return 1 without reading the clock.
        if (alive.expired() || fadeStartedAt_ < 0)
            return;
        update();
        if (imageOpacity() < 1)
            scheduleFadeFrame();
        else
            fadeStartedAt_ = -1;
    });
}

void PhotoView::setContentAlpha(double alpha)
{
    contentAlpha_ = alpha;
    update();
}

void PhotoView::resizeEvent(QResizeEvent*)
{
    // The lower half takes the odd pixel: at height 101 the gradient starts at 50 and is 51 high.
    gradientView_->setGeometry(0, height() / 2, width(), height() - height() / 2);
    // The label spans nearly the whole view, but its bottom alignment puts the name 8 above the
    // lower edge.
    userNameLabel_->setGeometry(10, 0, std::max(0, width() - 20), std::max(0, height() - 8));
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(contentAlpha_);
    painter.fillRect(rect(), placeholder_);
    // Zero while there is no picture, and at the very start of a fade; the placeholder then stays
    // as the only thing painted.
    const double opacity = imageOpacity();
    if (opacity <= 0)
        return;
    // Fill the view, cropping the picture's overflow.
    const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // Centres the enlarged picture, so the offset on the overflowing side is negative. A 400×300
    // picture in a 100×100 view is drawn about 133×100 from x ≈ -17, and the widget's edges crop
    // the rest.
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    // The two opacities multiply: a selected cell's 0.7 with a fade at 0.4 draws the picture at
    // 0.28 over the placeholder.
    painter.setOpacity(contentAlpha_ * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}
