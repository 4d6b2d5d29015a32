// Styling properties of every view, forwarded to its layer.
#include "widgets/controls/ViewStyling.h"

#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QSizeF>

namespace ViewStyling {

// These accessors keep no state of their own; they read or write the view's layer, and setValue
// and value below reach the same functions by name.
double cornerRadius2(QWidget* view) { return ViewHelpers::layer(view)->cornerRadius(); }
void setCornerRadius2(QWidget* view, double radius) { ViewHelpers::layer(view)->setCornerRadius(radius); }
double borderWidth2(QWidget* view) { return ViewHelpers::layer(view)->borderWidth(); }
void setBorderWidth2(QWidget* view, double width) { ViewHelpers::layer(view)->setBorderWidth(width); }
std::optional<QColor> borderColor2(QWidget* view) { return ViewHelpers::layer(view)->borderColor(); }

// None takes two steps: the layer's colour is cleared, then the presented one is made transparent.
// A real colour takes the first step alone.
void setBorderColor2(QWidget* view, const std::optional<QColor>& colour)
{
    ViewHelpers::Layer* layer = ViewHelpers::layer(view);
    layer->setBorderColor(colour);
    // A layer without a border colour draws no border at any width.
    if (!colour)
        layer->setPresentedBorderColor(Qt::transparent);
}

double shadowRadius(QWidget* view) { return ViewHelpers::layer(view)->shadowRadius(); }
void setShadowRadius(QWidget* view, double radius) { ViewHelpers::layer(view)->setShadowRadius(radius); }
float shadowOpacity(QWidget* view) { return float(ViewHelpers::layer(view)->shadowOpacity()); }
void setShadowOpacity(QWidget* view, float opacity) { ViewHelpers::layer(view)->setShadowOpacity(opacity); }
QPointF shadowOffset(QWidget* view) { return ViewHelpers::layer(view)->shadowOffset(); }
void setShadowOffset(QWidget* view, const QPointF& offset) { ViewHelpers::layer(view)->setShadowOffset(offset); }
std::optional<QColor> shadowColor(QWidget* view) { return ViewHelpers::layer(view)->shadowColor(); }
void setShadowColor(QWidget* view, const std::optional<QColor>& colour)
{
    ViewHelpers::layer(view)->setShadowColor(colour);
}

namespace {

std::optional<double> number(const QVariant& value)
{
    bool ok = false;
    const double n = value.toDouble(&ok);
    const int type = value.metaType().id();
    const bool numeric = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                         type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
    return numeric && ok ? std::optional(n) : std::nullopt;
}

// None for an invalid or null value; no result at all for another type.
std::optional<std::optional<QColor>> colour(const QVariant& value)
{
    // The outer optional says whether the value is usable, the inner one whether there is a
    // colour. An empty QVariant gives an inner none, which setValue accepts and writes; the string
    // "red" gives an outer none, which it refuses.
    if (!value.isValid() || value.isNull())
        return std::optional<QColor>();
    if (value.metaType().id() != QMetaType::QColor)
        return std::nullopt;
    const QColor c = value.value<QColor>();
    // An invalid QColor is a usable value that means none, not a wrong type.
    return c.isValid() ? std::optional(c) : std::optional<QColor>();
}

// None becomes an empty QVariant, which `colour` turns back into none, so a value that was read
// can be set again.
QVariant colourValue(const std::optional<QColor>& c) { return c ? QVariant(*c) : QVariant(); }

} // namespace

// Tries the name against the table of plain numbers, then the colours, then the offset. Each
// branch checks the value before it calls a setter, so a refused value leaves the layer untouched.
bool setValue(QWidget* view, const QString& name, const QVariant& value)
{
    using Setter = void (*)(QWidget*, double);
    // Setter takes a double but the opacity setter a float, so a lambda adapts it; without
    // captures it still converts to the function pointer.
    const struct {
        const char* name;
        Setter set;
    } numbers[] = {
        {"cornerRadius2", setCornerRadius2},
        {"borderWidth2", setBorderWidth2},
        {"shadowRadius", setShadowRadius},
        {"shadowOpacity", [](QWidget* v, double n) { setShadowOpacity(v, float(n)); }},
    };
    for (const auto& entry : numbers) {
        if (name != QLatin1String(entry.name))
            continue;
        const std::optional<double> n = number(value);
        if (!n)
            return false;
        entry.set(view, *n);
        return true;
    }
    if (name == QLatin1String("borderColor2") || name == QLatin1String("shadowColor")) {
        const auto c = colour(value);
        if (!c)
            return false;
        if (name == QLatin1String("borderColor2"))
            setBorderColor2(view, *c);
        else
            setShadowColor(view, *c);
        return true;
    }
    if (name == QLatin1String("shadowOffset")) {
        // toPointF gives (0, 0) for a type it cannot convert, with no sign of failure, so the type
        // is tested first. A QSizeF of 0 by 2 becomes the offset (0, 2).
        const int type = value.metaType().id();
        if (type == QMetaType::QPointF || type == QMetaType::QPoint)
            setShadowOffset(view, value.toPointF());
        else if (type == QMetaType::QSizeF || type == QMetaType::QSize)
            setShadowOffset(view, QPointF(value.toSizeF().width(), value.toSizeF().height()));
        else
            return false;
        return true;
    }
    return false;
}

QVariant value(QWidget* view, const QString& name)
{
    if (name == QLatin1String("cornerRadius2"))
        return cornerRadius2(view);
    if (name == QLatin1String("borderWidth2"))
        return borderWidth2(view);
    if (name == QLatin1String("borderColor2"))
        return colourValue(borderColor2(view));
    if (name == QLatin1String("shadowRadius"))
        return shadowRadius(view);
    // Goes out as a float, one of the types `number` accepts, so it can be passed back to
    // setValue.
    if (name == QLatin1String("shadowOpacity"))
        return shadowOpacity(view);
    if (name == QLatin1String("shadowOffset"))
        return shadowOffset(view);
    if (name == QLatin1String("shadowColor"))
        return colourValue(shadowColor(view));
    return {};
}

} // namespace ViewStyling
