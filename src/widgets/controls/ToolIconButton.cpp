/*
 * Draws a toolbar icon with a separate caption label, and opens the home screen's sheet. setIcon,
 * setActive and setup load an image and settle its tint, and paintEvent combines the two. The
 * caption is not a child of the button, so event passes on moves, visibility and parent changes
 * through placeCaption and adoptCaption. HomeNavigationBar shares no state with the button: it
 * runs a factory kept for the whole program and hands the sheet to the presenter.
 */
#include "widgets/controls/ToolIconButton.h"

#include "common/SharedConstants.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCaptionHeight = 12;

// Only the alpha of `image`, painted in `tint`.
QImage tinted(const QImage& image, const QColor& tint)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn scales the tint by the alpha already in `out`: a tint of alpha 0.7 over a pixel of
    // alpha 0.5 gives 0.35. `image` is not changed, since QImage copies on write.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), tint);
    return out;
}

// isVisible would also be false while an ancestor is not shown yet; the two flags together mean
// that the widget itself was hidden on request.
bool explicitlyHidden(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

} // namespace

ToolIconButton::ToolIconButton(QWidget* parent, const QRect& frame)
    : QAbstractButton(parent)
    , BUTTON_NORMAL_COLOR(QColor::fromRgbF(1, 1, 1, 0.7))
    , BUTTON_TINT_COLOR(tealColor())
    , FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 11))
    , FONT_BOLD(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 12))
    , titleLabel2(new QLabel)
    , caption_(titleLabel2)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    titleLabel2->hide();
    QPalette palette = titleLabel2->palette();
    palette.setColor(QPalette::WindowText, BUTTON_NORMAL_COLOR);
    titleLabel2->setPalette(palette);
    titleLabel2->setFont(*FONT_NORMAL);
    titleLabel2->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel2->resize(2 * frame.width(), kCaptionHeight);
    titleLabel2->setAlignment(Qt::AlignCenter);
}

ToolIconButton::ToolIconButton(const QRect& frame, QWidget* parent)
    : ToolIconButton(parent, frame)
{
    titleLabel2->setText(QString());
    setText(QString());
    // The 12-high caption ends 6 points above the button: -18 + 12 = -6. The offset must be set
    // before adoptCaption, which uses it at once.
    captionOffset_ = QPoint(0, -18);
    // Events sent while the base class was being built did not reach this class's event, so the
    // caption joins the parent here.
    adoptCaption();
}

ToolIconButton::ToolIconButton(FromInterfaceFile, const QRect& frame, QWidget* parent, const QString& title)
    : ToolIconButton(parent, frame)
{
    setText(title);
    titleLabel2->setText(QStringLiteral("Mask2"));
    // The caption is twice as wide as the frame, so half a frame to the left centres it: under a
    // 40-wide button it runs from -20 to 60.
    captionOffset_ = QPoint(-frame.width() / 2, frame.height());
    adoptCaption();
}

ToolIconButton::~ToolIconButton()
{
    // The shared parent may have deleted the caption already; the QPointer is null then, whereas
    // titleLabel2 would dangle.
    delete caption_.data();
}

void ToolIconButton::setIconImage(const std::optional<QString>& name)
{
    iconImage_ = name;
    if (name)
        setIcon(*name);
}

void ToolIconButton::setIcon(const QString& name)
{
    ViewHelpers::layer(this)->removeAllAnimations();
    iconImagePath = name;
    setImage(platform::Resources::shared().image(name), true);
    imageTint_ = BUTTON_NORMAL_COLOR;
    update();
}

void ToolIconButton::setActive(bool active)
{
    isActive = active;
    // Toggle mode swaps between two images drawn in their own colours; tint and caption colour
    // stay as they are. A missing name gives a null image, which paints nothing.
    if (toggleMode) {
        const std::optional<QString>& name = active ? iconImagePath2 : iconImagePath;
        setImage(name ? platform::Resources::shared().image(*name) : QImage(), false);
        return;
    }
    const QColor colour = active ? BUTTON_TINT_COLOR : BUTTON_NORMAL_COLOR;
    imageTint_ = colour;
    QPalette palette = titleLabel2->palette();
    palette.setColor(QPalette::WindowText, colour);
    titleLabel2->setPalette(palette);
    update();
}

void ToolIconButton::setup(const QString& title, bool asTemplate)
{
    titleLabel2->setText(title);
    titleLabel2->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 11));
    setImage(iconImagePath ? platform::Resources::shared().image(*iconImagePath) : QImage(), asTemplate);
    // With no tint of its own the icon follows the palette until setIcon, or setActive outside
    // toggle mode, sets one.
    imageTint_.reset();
    ButtonHelpers::setBorderWidth(this, 0);
    clipsToBounds_ = false;
    update();
}

QColor ToolIconButton::effectiveImageTint() const
{
    return imageTint_.value_or(palette().color(QPalette::Link));
}

QSize ToolIconButton::sizeHint() const
{
    return image_.isNull() ? QSize(28, 28) : image_.deviceIndependentSize().toSize();
}

void ToolIconButton::setImage(const QImage& image, bool asTemplate)
{
    image_ = image;
    imageIsTemplate_ = asTemplate;
    update();
}

void ToolIconButton::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    // Aspect fit, never enlarged; centred horizontally, on the bottom edge.
    const QSizeF natural = image_.deviceIndependentSize();
    // A 60x60 image in a 40x30 button: min(1, 0.67, 0.5) = 0.5, so it is drawn 30x30 at (5, 0). A
    // 20x20 image keeps its size and lands at (10, 10).
    const double scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
    const QSizeF size = natural * scale;
    const QRectF target((width() - size.width()) / 2.0, height() - size.height(), size.width(), size.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, imageIsTemplate_ ? tinted(image_, effectiveImageTint()) : image_);
}

bool ToolIconButton::event(QEvent* event)
{
    const bool handled = QAbstractButton::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeCaption();
        break;
    // These come when the button itself is shown or hidden, even under a hidden parent. A caption
    // without a parent is skipped, as showing it would open a window.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (caption_ && caption_->parentWidget())
            caption_->setVisible(!explicitlyHidden(this));
        break;
    case QEvent::ParentChange:
        adoptCaption();
        break;
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    return handled;
}

void ToolIconButton::placeCaption()
{
    // pos() is in the parent's coordinates, which the caption shares as a sibling.
    if (caption_)
        caption_->move(pos() + captionOffset_);
}

void ToolIconButton::adoptCaption()
{
    if (!caption_)
        return;
    QWidget* host = parentWidget();
    if (caption_->parentWidget() != host) {
        caption_->setParent(host);
        caption_->hide();
    }
    placeCaption();
    if (host) {
        caption_->raise();
        caption_->setVisible(!explicitlyHidden(this));
    }
}

// --- HomeNavigationBar ---------------------------------------------------------

namespace {

HomeNavigationBar::ActionSheetFactory& sheetFactory()
{
    static HomeNavigationBar::ActionSheetFactory factory;
    return factory;
}

} // namespace

void HomeNavigationBar::setActionSheetFactory(ActionSheetFactory factory) { sheetFactory() = std::move(factory); }

bool HomeNavigationBar::hasActionSheetFactory() { return static_cast<bool>(sheetFactory()); }

HomeNavigationBar::HomeNavigationBar(QObject* parent) : QObject(parent) {}

HomeNavigationBar::~HomeNavigationBar()
{
    platform::platformLog(QStringLiteral("HomeNavigationBar deinited"));
}

void HomeNavigationBar::showMoreOptions()
{
    platform::platformLog(QStringLiteral("show more buttons"));
    // Calling an empty std::function throws, and homeTableVC turns null when its widget is
    // deleted.
    if (!sheetFactory() || !homeTableVC)
        return;
    QWidget* sheet = sheetFactory()();
    if (!sheet)
        return;
    platform::ui::PresentationOptions options;
    // The sheet draws its own dimming and slides its card up from the bottom.
    options.style = platform::ui::PresentationStyle::overFullScreen;
    options.animated = true;
    platform::ui::Presenter::present(sheet, homeTableVC, options);
}
