// Small helpers the panel cells share for their labels.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRectF>

#include <cmath>
#include <optional>

namespace panel_look {

inline void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Inside a scroll area's viewport a label takes the viewport's Base ground and would draw
    // its text in the Text role; keep it on the colour set here.
    label->setForegroundRole(QPalette::WindowText);
}

inline QColor labelColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

inline void setLabelFont(QLabel* label, const std::optional<QFont>& font)
{
    if (font)
        label->setFont(*font);
}

// A frame in points as a widget rectangle: edges rounded to whole points.
inline QRect pixelFrame(const QRectF& frame)
{
    const int left = int(std::lround(frame.left())), top = int(std::lround(frame.top()));
    return QRect(left, top, int(std::lround(frame.right())) - left, int(std::lround(frame.bottom())) - top);
}

} // namespace panel_look
