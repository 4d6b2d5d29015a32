// Shared base of the round and ring progress views.
#include "widgets/feedback/hud/CircleProcessView.h"

// Keeps the two tint colours and converts progress to the angle that AnnularProgressView draws.
// Each setter ignores an unchanged colour, so setting the same one repeatedly schedules no
// repaint.
CircleProcessView::CircleProcessView(QWidget* parent)
    : CircleProcessView(QRect(0, 0, 37, 37), parent)
{
}

CircleProcessView::CircleProcessView(const QRect& frame, QWidget* parent)
    : ProgressView(frame, parent)
{
}

void CircleProcessView::setProgressTintColor(const QColor& colour)
{
    if (colour == progressTintColor_)
        return;
    progressTintColor_ = colour;
    update();
}

void CircleProcessView::setBackgroundTintColor(const QColor& colour)
{
    if (colour == backgroundTintColor_)
        return;
    backgroundTintColor_ = colour;
    update();
}

double CircleProcessView::sweepRadians(float progress)
{
    // Progress is not clamped: 0.5 gives about 3.14, and values above 1 exceed a full turn.
    const float product = progress * 2.0f * 3.1415925f;
    return double(product);
}
