// Base of the drawn progress indicators.
#include "widgets/feedback/hud/ProgressView.h"

ProgressView::ProgressView(QWidget* parent)
    : QWidget(parent)
{
}

ProgressView::ProgressView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

void ProgressView::setProgress(float progress)
{
    // Exact comparison, so even the smallest change repaints. update() only queues the paint, and
    // several changes in a row can share one.
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}
