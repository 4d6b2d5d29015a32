#include "ai/screens/VideoQueueViewHost.h"

#include "ai/screens/VideoQueueView.h"


VideoQueueViewHost::VideoQueueViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoQueueViewHost"));
}

void VideoQueueViewHost::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void VideoQueueViewHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view keeps the host's bounds, whatever its size.
    if (view_)
        view_->setGeometry(rect());
}

void VideoQueueViewHost::loadViewIfNeeded()
{
    if (!view_)
        viewDidLoad();
}

void VideoQueueViewHost::viewDidLoad()
{
    view_ = new VideoQueueView(this);
    view_->setGeometry(rect());
    // Made while the host is being shown, so it is shown by hand.
    view_->show();
}
