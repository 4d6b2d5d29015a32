/*
 * Draws a card made of a picture with two text labels under it. The cell paints only the card's
 * rounded background; the picture is a child widget that paints itself, clipped to match the
 * card's top corners. Filling the cell and resizing it both end in `layoutViews`, because the
 * labels wrap and their heights depend on the text as well as the width.
 */
#include "ai/image/StyleDemoCell.h"

#include "catalogue/StyleType.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The picture view: fills its rectangle with the image, aspect kept and
// centred, its top corners rounded like the card.
class FillImageView : public QWidget {
public:
    // Mouse events pass through the picture, as they do through the labels, so that the cell
    // beneath receives them.
    explicit FillImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image.isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double r = StyleDemoCell::cornerRadius;
        QPainterPath clip;
        // The shape reaches one radius below the widget, so only the top corners are cut. With a
        // height of 150 it ends at 166, and its lower curves start at 150, just out of sight.
        clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        painter.setClipPath(clip);
        // Scales until both sides are covered, and the overflow is cut equally at both ends. A 100
        // × 100 picture in a 200 × 150 view becomes 200 × 200 and is drawn from y = -25.
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                 scaled.height()),
                          image);
    }
};

QLabel* makeLabel(QWidget* parent, const QString& font, double size, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setFont(platform::ui::fontNamed(font, size));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

StyleDemoCell::StyleDemoCell(QWidget* parent) : CollectionViewCell(parent)
{
    profileImageView = new FillImageView(this);
    name = makeLabel(this, QStringLiteral("Avenir-Heavy"), 16, Qt::white);
    locationLabel = makeLabel(this, QStringLiteral("Avenir-light"), 13, Qt::gray);
}

StyleDemoCell::StyleDemoCell(const QRect& frame, QWidget* parent) : StyleDemoCell(parent)
{
    setGeometry(frame);
}

int StyleDemoCell::imageHeight()
{
    return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone ? 150 : 180;
}

void StyleDemoCell::configure(const StyleType& style)
{
    // The cast relies on the constructor having made this widget a `FillImageView`; any other type
    // put in the public field would break it here and in `picture`.
    static_cast<FillImageView*>(profileImageView)->image = platform::Resources::shared().image(style.imagePath);
    profileImageView->update();
    name->setText(style.name);
    locationLabel->setText(style.description);
    // New text may wrap to another number of lines without any resize, so the labels are placed
    // again here.
    layoutViews();
}

QImage StyleDemoCell::picture() const
{
    return static_cast<const FillImageView*>(profileImageView)->image;
}

void StyleDemoCell::setContentBackground(const QColor& colour)
{
    contentBackground_ = colour;
    update();
}

void StyleDemoCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(contentBackground_);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void StyleDemoCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    layoutViews();
}

void StyleDemoCell::layoutViews()
{
    const int w = width();
    const int top = imageHeight();
    profileImageView->setGeometry(0, 0, w, top);
    // Stays at zero when the cell is narrower than its two insets, 32 in all.
    const int textWidth = std::max(0, w - 2 * inset);
    const int nameHeight = name->heightForWidth(textWidth);
    name->setGeometry(inset, top + 8, textWidth, std::max(0, nameHeight));
    const int locationHeight = locationLabel->heightForWidth(textWidth);
    // QRect's `bottom()` is the last row inside the rectangle, hence the 1 before the gap of 4.
    // With the picture 150 high and a name 22 high, the name covers 158 to 179 and the description
    // starts at 184.
    locationLabel->setGeometry(inset, name->geometry().bottom() + 1 + 4, textWidth, std::max(0, locationHeight));
}
