/*
 * Draws one clickable preset card and sizes itself from the preset's picture. The constructor
 * loads the picture first, since cardSize() derives the width from it, and sizeHint() and
 * cardRect() both build on that result so that layout and painting agree. A click only runs the
 * handler; the selected look changes when the owner calls setSelected().
 */
#include "ai/screens/VideoPresetButton.h"

#include "common/SharedConstants.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

VideoPresetButton::VideoPresetButton(QString text, QString icon, bool selected, std::function<void()> handler,
                                     QWidget* parent)
    : QAbstractButton(parent), text_(std::move(text)), icon_(std::move(icon)), selected_(selected),
      handler_(std::move(handler))
{
    setObjectName(QStringLiteral("VideoPresetButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Uses the member, because the parameter of similar name was moved from in the initialiser
    // list.
    setText(text_);
    setAccessibleName(text_);
    // A name that fails this test is not looked up; the picture stays null and the fallback shape
    // applies.
    if (platform::Resources::isPlainName(icon_))
        picture_ = platform::Resources::shared().image(icon_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Has to follow the loading above, or the button would be fixed at the fallback width.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a button without a handler ignores the click.
        if (handler_)
            handler_();
    });
}

void VideoPresetButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSizeF VideoPresetButton::cardSize(const QSize& pictureSize)
{
    // An empty size would divide by zero. A 1920 × 1080 picture gives 1.78 and a card of 178 ×
    // 100, hence a button of 182 × 104.
    const double aspect = pictureSize.isEmpty() ? missingPictureAspect
                                                : double(pictureSize.width()) / double(pictureSize.height());
    return {std::round(pictureHeight * aspect), pictureHeight};
}

QRectF VideoPresetButton::cardRect() const
{
    return QRectF(QPointF(outerInset, outerInset), cardSize(picture_.size()));
}

QSize VideoPresetButton::sizeHint() const
{
    const QSizeF card = cardSize(picture_.size());
    return QSize(int(card.width() + 2 * outerInset), int(card.height() + 2 * outerInset));
}

void VideoPresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);

    // The clip must end before the outline is drawn, or the outer half of the stroke would be cut
    // off.
    painter.save();
    painter.setClipPath(shape);
    if (picture_.isNull())
        painter.fillRect(card, QColor(28, 28, 30));
    else
        painter.drawImage(card, picture_);
    // Clear over the upper two thirds, then down to black at 0.8.
    QLinearGradient shade(card.topLeft(), card.bottomLeft());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 204));
    painter.fillRect(card, shade);
    painter.restore();

    // The outline is centred on the card's edge, as a stroke of the shape.
    QColor grey(Qt::gray);
    grey.setAlphaF(0.6f);
    // Half of the stroke falls outside the card: the selected width of 4 reaches 2 points out,
    // which is just what outerInset leaves free.
    painter.setPen(selected_ ? QPen(tealAccent(), selectedBorderWidth) : QPen(grey, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    painter.setFont(platform::ui::fontNamed(QStringLiteral("Avenir"), 12));
    painter.setPen(Qt::white);
    const QRectF textArea = card.adjusted(6, 0, -6, -6);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text_, Qt::ElideRight, int(textArea.width())));
}
