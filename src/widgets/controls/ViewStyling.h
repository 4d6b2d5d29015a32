// Styling properties that any view offers to interface files and to code:
// corner radius, border and shadow, read from and written to the view's
// layer (ViewHelpers::layer), which draws them. A colour reads back as none
// when the layer has none; writing none clears the layer's colour, which then
// draws nothing.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace ViewStyling {

double cornerRadius2(QWidget* view);
void setCornerRadius2(QWidget* view, double radius);
double borderWidth2(QWidget* view);
void setBorderWidth2(QWidget* view, double width);
std::optional<QColor> borderColor2(QWidget* view);
void setBorderColor2(QWidget* view, const std::optional<QColor>& colour);
double shadowRadius(QWidget* view);
void setShadowRadius(QWidget* view, double radius);
float shadowOpacity(QWidget* view);
void setShadowOpacity(QWidget* view, float opacity);
QPointF shadowOffset(QWidget* view);
void setShadowOffset(QWidget* view, const QPointF& offset);
std::optional<QColor> shadowColor(QWidget* view);
void setShadowColor(QWidget* view, const std::optional<QColor>& colour);

// The same properties by name, as an interface file sets them: numbers for
// the lengths and the opacity, a QPointF or QSizeF for the offset, a QColor
// (an invalid or null value: none) for the colours. Returns false, changing
// nothing, for an unknown name or a value of the wrong type.
bool setValue(QWidget* view, const QString& name, const QVariant& value);
// The property's value (an invalid QVariant for a colour that is none, or an unknown name).
QVariant value(QWidget* view, const QString& name);

} // namespace ViewStyling
