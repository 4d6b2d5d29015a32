// See UnsplashPhotoPicker.h.
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"

#include "browse/explore/stockphotos/NavigationBarAppearance.h"
#include "browse/explore/stockphotos/UrlQueryItems.h"
#include "platform/Services.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Presenter.h"

#include <QVBoxLayout>

// Wraps the picker screen for a client and passes its outcome on. The constructor sets the shared
// configuration and the tint before it creates the screen, because the screen reads both while it
// is being built. Afterwards the screen calls back through its delegate, and a choice or a cancel
// is forwarded to the client before the picker is dismissed.
UnsplashPhotoPicker::UnsplashPhotoPicker(const UnsplashPhotoPickerConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
{
    setUnsplashConfiguration(configuration);
    // Every navigation bar made from now on takes this tint unless it sets its own.
    setNavigationBarTintColor(QColor(255, 255, 255, 128));
    photoPickerViewController_ = new UnsplashPhotoPickerViewController(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(photoPickerViewController_);
    photoPickerViewController_->delegate = this;
}

// The screen is a child widget and is destroyed after this destructor body, so it must no longer
// hold a pointer to the picker by then.
UnsplashPhotoPicker::~UnsplashPhotoPicker() { photoPickerViewController_->delegate = nullptr; }

void UnsplashPhotoPicker::trackDownloads(const QList<UnsplashPhoto>& photos)
{
    for (const UnsplashPhoto& photo : photos) {
        const std::optional<QUrl> link = photo.link(UnsplashPhoto::LinkKind::downloadLocation);
        if (!link)
            continue;
        platform::Services::current().http().get(downloadTrackingURL(*link), [](const platform::HttpResponse&) {});
    }
}

void UnsplashPhotoPicker::didSelectPhotos(const QList<UnsplashPhoto>& photos)
{
    trackDownloads(photos);
    if (photoPickerDelegate)
        photoPickerDelegate->didSelectPhotos(this, photos);
    // The client is called first and must leave the picker alive, since it is still used here.
    platform::ui::Presenter::dismiss(this, true);
}

void UnsplashPhotoPicker::didCancel()
{
    if (photoPickerDelegate)
        photoPickerDelegate->didCancel(this);
    platform::ui::Presenter::dismiss(this, true);
}
