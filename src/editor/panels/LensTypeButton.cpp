/*
 * Draws a picture button with a caption and works out its size from the picture's shape. The
 * height follows the width a layout offers, and painting fits the picture into the rectangle the
 * button really gets, both through pictureAspect(). A click goes from QAbstractButton's signal to
 * the handler, while the selected state changes only the drawing.
 */
#include "editor/panels/LensTypeButton.h"

#include "common/SharedConstants.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// The pictures' shape when one is missing (they are rendered 3:2).
constexpr double fallbackAspect = 1.5;
constexpr double captionFontSize = 16;
// Between the picture and the caption, points.
constexpr int captionGap = 4;

QFont captionFont() { return platform::ui::fontNamed(QStringLiteral("Avenir-Light"), captionFontSize); }

} // namespace

// An icon name that is not plain is not looked up; picture_ then stays null, which is drawn as the
// dark frame.
LensTypeButton::LensTypeButton(const QString& text, const QString& icon, std::function<void()> handler,
                               QWidget* parent)
    : QAbstractButton(parent),
      caption_(text.toUpper()),
      icon_(icon),
      picture_(platform::Resources::isPlainName(icon) ? platform::Services::current().resources().image(icon)
                                                       : QImage()),
      handler_(std::move(handler))
{
    setText(caption_);
    setAccessibleName(caption_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (handler_)
            handler_();
    });
}

void LensTypeButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

double LensTypeButton::pictureAspect() const
{
    if (picture_.isNull() || picture_.height() == 0)
        return fallbackAspect;
    return double(picture_.width()) / picture_.height();
}

int LensTypeButton::captionHeight() const { return QFontMetrics(captionFont()).height(); }

int LensTypeButton::heightForWidth(int width) const
{
    const double pictureWidth = std::max(0, width - 2 * padding);
    // Rounded up so the picture is not squeezed. With a width of 304 and an aspect of 1.5 the
    // picture is 300 by 200, so the height is 200 + 4 + 4 plus the caption's height.
    return int(std::ceil(pictureWidth / pictureAspect())) + captionGap + captionHeight() + 2 * padding;
}

QSize LensTypeButton::sizeHint() const
{
    const int width = picture_.isNull() ? 240 : picture_.width() + 2 * padding;
    return QSize(width, heightForWidth(width));
}

QSize LensTypeButton::minimumSizeHint() const { return QSize(60, heightForWidth(60)); }

QRectF LensTypeButton::pictureRect() const
{
    // The space above the caption, the picture fitted into it, centred.
    const QRectF space(padding, padding, width() - 2.0 * padding,
                       height() - 2.0 * padding - captionGap - captionHeight());
    // A button too small for its caption and padding has no room for a picture; paintEvent() then
    // draws the caption alone.
    if (space.width() <= 0 || space.height() <= 0)
        return {};
    const double aspect = pictureAspect();
    QSizeF size(space.width(), space.width() / aspect);
    // Too tall for the space, so the height sets the size: at an aspect of 1.5, a space of 300 by
    // 150 turns 300 by 200 into 225 by 150.
    if (size.height() > space.height())
        size = QSizeF(space.height() * aspect, space.height());
    return QRectF(space.center().x() - size.width() / 2, space.top(), size.width(), size.height());
}

void LensTypeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = pictureRect();
    if (!frame.isEmpty()) {
        if (picture_.isNull())
            p.fillRect(frame, darkGrayColor());
        else
            p.drawImage(frame, picture_);
        if (selected_) {
            // Stroked along the picture's edge: half inside, half outside.
            QPen pen(tealColor(), selectedBorder);
            // Keeps the corners square. The outer half of the 4-point stroke is 2 points, exactly
            // the padding, so the frame stays within the button.
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(frame);
        }
    }
    QColor captionColour(Qt::white);
    captionColour.setAlphaF(0.7f);
    p.setPen(captionColour);
    p.setFont(captionFont());
    // Placed from the picture's bottom edge, so the caption stays close under a picture that was
    // fitted smaller.
    const QRectF captionRect(0, frame.bottom() + captionGap, width(), captionHeight());
    p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, caption_);
}
