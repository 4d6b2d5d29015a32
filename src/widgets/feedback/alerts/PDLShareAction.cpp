// Rows of the share dialog and their icons.
#include "widgets/feedback/alerts/PDLShareAction.h"

#include "platform/resources/Resources.h"
#include "widgets/feedback/helpers/FeedbackStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// White line drawings on a 24-point grid, at twice the resolution.
QImage drawIcon(const QString& name)
{
    constexpr int kScale = 2;
    QImage image(24 * kScale, 24 * kScale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it is cleared first; whatever no stroke
    // touches then stays transparent.
    image.fill(Qt::transparent);
    // Must come before the painter is made: it lets the drawing use coordinates from 0 to 24 while
    // the image holds 48 by 48 pixels. Without it the icon would fill only the top left quarter.
    image.setDevicePixelRatio(kScale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("smallSaveIcon")) {
        // Arrow down into a tray.
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7.5, 10.5), QPointF(12, 15), QPointF(16.5, 10.5)}));
        p.drawPolyline(QPolygonF({QPointF(4, 14), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
    } else if (name == QLatin1String("smallVideoIcon")) {
        p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(15.5, 10.5), QPointF(21.5, 7), QPointF(21.5, 17), QPointF(15.5, 13.5)}));
    } else if (name == QLatin1String("smallMoreIcon")) {
        // These dots are filled, so they replace the empty brush set above, which the outline
        // icons rely on.
        p.setBrush(Qt::white);
        for (double x : {6.0, 12.0, 18.0})
            p.drawEllipse(QPointF(x, 12), 1.3, 1.3);
    } else if (name == QLatin1String("smallCopyIcon")) {
        p.drawRoundedRect(QRectF(8.5, 3.5, 12, 14), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(15.5, 20.5), QPointF(3.5, 20.5), QPointF(3.5, 7.5)}));
    } else if (name == QLatin1String("smallSaveDocumentIcon")) {
        p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(14, 2.5), QPointF(19, 7.5), QPointF(19, 21.5),
                                 QPointF(5, 21.5)}));
        p.drawLine(QPointF(12, 9), QPointF(12, 17));
        p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(12, 17), QPointF(15, 14)}));
    } else if (name == QLatin1String("smallDoneIcon")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    } else if (name == QLatin1String("smallCheckIcon")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
    } else if (name == QLatin1String("smallCropIcon")) {
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 18), QPointF(22, 18)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(18, 6), QPointF(18, 22)}));
    }
    // A name that matches no branch gives a fully transparent image, not a null one.
    return image;
}

} // namespace

PDLShareAction::PDLShareAction() = default;

PDLShareAction::PDLShareAction(const QString& title, PDLShareActionStyle style, std::function<void()> closure)
    : PDLShareAction()
{
    action = std::move(closure);
    setText(title);
    setFont(feedback_detail::avenirLight(15));
    actionStyle = style;
    setTitleColor(Qt::white);
    // The line's weight follows the style: `done` gets the 2-point line, `save` the 1-point one.
    if (usesBigSeparator(style))
        addBigSeparator();
    else
        addSeparator();
    // Icon and title start from the row's left: the icon in a 22-point box
    // 28 points in, the title after it.
    setImage(icon(style));
    alignContentLeft = true;
    // Insets of 29 above and below leave 80 - 58 = 22 points for the icon in a row 80 points high.
    imageInsets = QMargins(28, 29, 0, 29);
    imageInsets.setRight(0);
    // The icon's box ends at 28 + 22 = 50, which leaves a gap of 20 points before the title.
    titleLeft = 70;
}

void PDLShareAction::addSeparator() { placeSeparator(feedback_detail::lightGray(0.2), 1); }

void PDLShareAction::addBigSeparator() { placeSeparator(feedback_detail::lightGray(0.4), 2); }

// These names serve twice: icon() looks them up in the resources and drawIcon() compares against
// them, so a changed or added name must be matched there, or the fallback drawing comes out empty.
QString PDLShareAction::iconName(PDLShareActionStyle style)
{
    switch (style) {
    case PDLShareActionStyle::standard:
    case PDLShareActionStyle::save:
        return QStringLiteral("smallSaveIcon");
    case PDLShareActionStyle::video:
        return QStringLiteral("smallVideoIcon");
    case PDLShareActionStyle::more:
        return QStringLiteral("smallMoreIcon");
    case PDLShareActionStyle::copy:
        return QStringLiteral("smallCopyIcon");
    case PDLShareActionStyle::saveDocument:
        return QStringLiteral("smallSaveDocumentIcon");
    case PDLShareActionStyle::done:
        return QStringLiteral("smallDoneIcon");
    case PDLShareActionStyle::check:
    case PDLShareActionStyle::checkAlternate:
        return QStringLiteral("smallCheckIcon");
    case PDLShareActionStyle::crop:
        return QStringLiteral("smallCropIcon");
    }
    // Reached only by a number cast to the enum from outside its range, as each enumerator has its
    // own case above.
    return QStringLiteral("smallDoneIcon");
}

// The styles are compared one by one because their values are not a closed range: `crop` is 8,
// between `check` at 7 and `checkAlternate` at 9, and takes the thin line.
bool PDLShareAction::usesBigSeparator(PDLShareActionStyle style)
{
    return style == PDLShareActionStyle::done || style == PDLShareActionStyle::check
        || style == PDLShareActionStyle::checkAlternate;
}

// A null image from the resources selects the drawing. Nothing is cached here, so each call
// repeats the lookup and, where needed, the drawing.
QImage PDLShareAction::icon(PDLShareActionStyle style)
{
    const QString name = iconName(style);
    const QImage resource = platform::Resources::shared().image(name);
    return resource.isNull() ? drawIcon(name) : resource;
}
