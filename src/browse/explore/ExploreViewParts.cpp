/*
 * Widgets that paint themselves for the explore screen and report clicks either through the
 * handler they were given or through a signal. A feature button paints its label and then a
 * virtual outline, so the glowing kind replaces only the outline and keeps itself moving with a
 * chain of delayed repaints. Both the glow and the banner count their showings or hidings, so a
 * delayed call left over from an earlier showing finds a different number and does nothing. The
 * gallery cell takes its height from its row's picture and lays itself out again when the row
 * reports a change.
 */
#include "browse/explore/ExploreViewParts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/VideoSurface.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Repaint interval of the glow (seconds).
constexpr double glowFrameInterval = 1.0 / 30.0;

// `picture` scaled to fill `target` at its aspect ratio, centred and cut.
void drawFilled(QPainter& painter, const QImage& picture, const QRectF& target)
{
    if (picture.isNull() || target.isEmpty())
        return;
    // Expanding makes the picture cover the target and overhang on one axis: 400 × 200 in a 130 ×
    // 130 target becomes 260 × 130, starting 65 points left of it. The cut itself is made by the
    // clip path, which the caller must have set.
    const QSizeF size = QSizeF(picture.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF placed(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter.drawImage(placed, picture);
}

} // namespace

// ---- ExploreButton

ExploreButton::ExploreButton(const QString& text, const QString& icon, std::function<void()> handler, bool tablet,
                             QWidget* parent)
    : QAbstractButton(parent), icon_(icon), tablet_(tablet), handler_(std::move(handler))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // An empty handler is allowed; calling an empty std::function would throw.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (handler_)
            handler_();
    });
}

// The padding goes on both sides, so 110 × 70 becomes 118 × 78. The glow needs that margin to grow
// into.
QSize ExploreButton::sizeHint() const { return frameSize(tablet_) + QSize(2 * padding, 2 * padding); }

void ExploreButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(padding, padding, frameSize(tablet_).width(), frameSize(tablet_).height());
    paintLabel(painter, frame);
    paintOutline(painter, frame);
}

void ExploreButton::paintLabel(QPainter& painter, const QRectF& frame)
{
    const QColor colour(255, 255, 255, int(0.8 * 255));
    const QFont font = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12);
    const QFontMetricsF metrics(font);
    const double iconSide = 16;
    const double gap = 6;
    // The 8 leaves 4 points free at each end. In the 110-point frame the text gets at most 110 -
    // 16 - 6 - 8 = 80 points; a longer one is elided below.
    const double textWidth = std::min(metrics.horizontalAdvance(text()), frame.width() - iconSide - gap - 8);
    const double total = iconSide + gap + textWidth;
    const double x = frame.center().x() - total / 2;
    const QRectF iconRect(x, frame.center().y() - iconSide / 2, iconSide, iconSide);
    platform::ui::systemSymbol(icon_, colour).paint(&painter, iconRect.toRect());
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF textRect(iconRect.right() + gap, frame.top(), textWidth, frame.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, textWidth));
}

void ExploreButton::paintOutline(QPainter& painter, const QRectF& frame)
{
    QColor gray(Qt::gray);
    gray.setAlphaF(0.8f);
    painter.setPen(QPen(gray, 2.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 points wide and centred on its path, so moving in by 1 keeps the whole stroke
    // inside the frame.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 14, 14);
}

// ---- ExploreButtonGlow

ExploreButtonGlow::ExploreButtonGlow(const QString& text, const QString& icon, std::function<void()> handler,
                                     bool tablet, QWidget* parent)
    : ExploreButton(text, icon, std::move(handler), tablet, parent)
{
}

ExploreButtonGlow::Glow ExploreButtonGlow::glowAt(double elapsed)
{
    // One second from the resting outline to the pulsed one, one second back.
    const double cycle = std::fmod(std::max(0.0, elapsed), 2.0);
    // Folds the two-second cycle into a rise and a fall. At 1.5 s this gives 0.5, which eases to
    // 0.5, so the scale is 1.0 and the opacity 0.7.
    const double linear = cycle <= 1.0 ? cycle : 2.0 - cycle;
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(linear);
    return {0.98 + 0.04 * eased, 1.0 - 0.6 * eased};
}

ExploreButtonGlow::Glow ExploreButtonGlow::currentGlow() const
{
    // Before the first showing the outline rests at scale 0.98 and full opacity.
    if (!animate_)
        return glowAt(0);
    return glowAt(platform::Dispatch::now() - startedAt_);
}

void ExploreButtonGlow::paintOutline(QPainter& painter, const QRectF& frame)
{
    const Glow glow = currentGlow();
    painter.save();
    // Moving the origin to the centre and back makes the outline grow evenly on all sides instead
    // of away from the top left corner. At 1.02 a 160-point frame gains 1.6 points on each side,
    // which stays within the padding.
    painter.translate(frame.center());
    painter.scale(glow.scale, glow.scale);
    painter.translate(-frame.center());
    painter.setOpacity(glow.opacity);
    QColor white(Qt::white);
    // This alpha multiplies with the painter's opacity, so the outline runs between 0.8 and 0.8 ×
    // 0.4 = 0.32.
    white.setAlphaF(0.8f);
    painter.setPen(QPen(white, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 12, 12);
    painter.restore();
}

void ExploreButtonGlow::showEvent(QShowEvent* event)
{
    ExploreButton::showEvent(event);
    // The start time is taken once. After a hide the pulse goes on at the phase the clock has
    // reached, not from the beginning.
    if (!animate_) {
        animate_ = true;
        startedAt_ = platform::Dispatch::now();
    }
    // A show event can arrive without a hide before it; the flag keeps a second chain of frames
    // from starting beside the first.
    if (!ticking_) {
        ticking_ = true;
        scheduleFrame();
    }
}

void ExploreButtonGlow::hideEvent(QHideEvent* event)
{
    ExploreButton::hideEvent(event);
    ticking_ = false;
    // Clearing the flag is not enough: if the button is shown again before the pending frame
    // fires, the flag is true once more and the old chain would run on beside the new one. The new
    // number stops it.
    ++generation_;
}

void ExploreButtonGlow::scheduleFrame()
{
    // The button may be destroyed while a frame is pending, so the callback holds a guarded
    // pointer.
    QPointer<ExploreButtonGlow> self(this);
    const unsigned generation = generation_;
    platform::Dispatch::mainAfter(glowFrameInterval, [self, generation] {
        if (!self || !self->ticking_ || self->generation_ != generation)
            return;
        self->update();
        // Each frame orders the next, so the chain ends with the first frame that fails the check
        // above.
        self->scheduleFrame();
    });
}

// ---- RemixButton

RemixButton::RemixButton(const QString& text, const QString& icon, std::function<void()> handler, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), picture_(platform::Resources::shared().image(icon)),
      handler_(std::move(handler))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (handler_)
            handler_();
    });
}

void RemixButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, side, side);
    QPainterPath clip;
    clip.addRoundedRect(frame, 12, 12);
    painter.setClipPath(clip);
    // Without a picture the button still shows a plain dark tile with its name.
    if (picture_.isNull())
        painter.fillPath(clip, QColor(40, 40, 48));
    else
        drawFilled(painter, picture_, frame);
    painter.setClipping(false);
    const QFont font = platform::ui::fontNamed(QStringLiteral("Avenir"), 12);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, int(0.7 * 255)));
    const QFontMetricsF metrics(font);
    // One line of text, 4 points above the bottom edge and 122 points wide; longer names are
    // elided.
    const QRectF textRect(4, side - metrics.height() - 4, side - 8, metrics.height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom,
                     metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---- ExploreBanner

ExploreBanner::ExploreBanner(bool tablet, QWidget* parent) : QWidget(parent), tablet_(tablet)
{
    setObjectName(QStringLiteral("exploreBanner"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height follows from the width, so a layout has to ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    player_ = new platform::ui::LoopingPlayerView(this);
    // Clicks pass through the video to the band.
    player_->setAttribute(Qt::WA_TransparentForMouseEvents);
    player_->videoWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// For a width of 800 this is 280 on the tablet and 360 elsewhere.
int ExploreBanner::heightForWidth(int width) const { return int(std::round(width / aspectRatio())); }

QSize ExploreBanner::sizeHint() const { return {800, heightForWidth(800)}; }

void ExploreBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The player is in no layout, so it is fitted to the band here.
    player_->setGeometry(rect());
}

void ExploreBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ExploreBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The number marks this showing. Hiding raises it too, so a quick hide and show within the
    // delay leaves just the latest start valid.
    const unsigned showing = ++showing_;
    QPointer<ExploreBanner> self(this);
    platform::Dispatch::mainAfter(startDelay, [self, showing] {
        // A showing that ended (or was followed by another) before its start plays nothing.
        if (self && self->showing_ == showing && self->isVisible())
            self->startPlayback();
    });
}

void ExploreBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ++showing_;
    player_->pause();
}

void ExploreBanner::startPlayback()
{
    const QString path = platform::Resources::shared().path(QStringLiteral("___orvine_fx3_1"), QStringLiteral("mp4"));
    // With no clip to play, nothing is loaded or counted.
    if (path.isEmpty())
        return;
    // A new item each time: the clip plays from its start.
    player_->setSource(QUrl());
    player_->setSource(QUrl::fromLocalFile(path));
    ++itemsMade_;
    player_->play();
}

void ExploreBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the band cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

// ---- ExploreGalleryCell

ExploreGalleryCell::ExploreGalleryCell(ExploreGalleryRow row, bool tablet, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), tablet_(tablet)
{
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(10);
    if (row_)
        connect(row_.get(), &ExploreGalleryImage::changed, this, [this] {
            // A new picture can change the height as well as the look, so the layout is told
            // before the repaint.
            updateGeometry();
            update();
        });
}

int ExploreGalleryCell::heightForWidth(int width) const
{
    // When the right side is a temporary, the const reference keeps it alive to the end of the
    // function.
    const QImage& icon = row_ ? row_->icon() : QImage();
    // Without a picture the cell is square, up to the height limit.
    if (icon.isNull() || icon.width() <= 0)
        return std::min(width, int(maximumHeight(tablet_)));
    // A 600 × 900 picture in a 200-point cell wants 300 points. The tablet allows that; elsewhere
    // the cell stops at 250, and drawing cuts 25 points from the top and the bottom.
    const double natural = double(width) * icon.height() / icon.width();
    return int(std::round(std::min(natural, maximumHeight(tablet_))));
}

QSize ExploreGalleryCell::sizeHint() const { return {200, heightForWidth(200)}; }

void ExploreGalleryCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    if (row_)
        drawFilled(painter, row_->icon(), QRectF(rect()));
}

void ExploreGalleryCell::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void ExploreGalleryCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both the press and the release of the left button on this cell.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, so slots find the cell at rest.
    pressed_ = false;
    if (click && row_)
        emit tapped(row_);
    QWidget::mouseReleaseEvent(event);
}

QMenu* ExploreGalleryCell::makeContextMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, and the guarded `menu_` then becomes null. Callers must
    // not keep or delete the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(platform::ui::systemSymbol(QStringLiteral("doc.on.doc")),
                                    platform::ui::localizedString(QStringLiteral("Copy Prompt")));
    // The action holds its own copy of the row and reads the prompt when triggered. Without a row
    // it copies an empty string.
    const ExploreGalleryRow row = row_;
    connect(copy, &QAction::triggered, this, [row] {
        platform::ui::Pasteboard::general().setString(row ? row->prompt() : QString());
    });
    menu_ = menu;
    return menu;
}

void ExploreGalleryCell::contextMenuEvent(QContextMenuEvent* event)
{
    // This returns while the menu is still open, so the menu cannot be a local object.
    makeContextMenu()->popup(event->globalPos());
    event->accept();
}
