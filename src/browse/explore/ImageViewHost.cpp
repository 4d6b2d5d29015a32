#include "browse/explore/ImageViewHost.h"

#include "ai/image/DemoImageDelegate.h"
#include "ai/image/KestruneUser.h"
#include "browse/explore/ImageView.h"
#include "platform/ui/Presenter.h"

#include <QPointer>
#include <QVBoxLayout>

ImageViewHost::ImageViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageViewHost"));
}

ImageViewHost::~ImageViewHost() = default;

void ImageViewHost::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void ImageViewHost::loadViewIfNeeded()
{
    if (view_)
        return;
    // A host shown without a list pages through nothing and starts empty.
    view_ = new ImageView([this] { recreate(); }, currentIndex, currentImage, images.value_or(QList<GalleryImage>{}),
                          this);
    QPointer<ImageViewHost> self(this);
    view_->dismiss = [self] {
        if (self)
            platform::ui::Presenter::dismiss(self, true);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Built while the host is being shown: the pager shows with it.
    view_->show();
}

void ImageViewHost::recreate()
{
    DemoImageDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner] {
        // The prompt "Try this" stored, read once the sheet has gone.
        if (owner)
            owner->demoImageUsePrompt(KestruneUser::shared().lastPrompt);
    });
}
