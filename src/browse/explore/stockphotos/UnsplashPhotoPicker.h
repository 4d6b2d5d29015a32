// The stock-photo picker a client presents: it makes the given configuration
// the shared one, shows the picker screen, and when the user chooses photos
// reports each download to the service, hands the photos to its delegate and
// dismisses itself; a cancel tells the delegate and dismisses it too. Made
// anew for every presentation.
#pragma once

#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"
#include "browse/explore/stockphotos/UnsplashPhotoPickerViewController.h"

#include <QWidget>

class UnsplashPhotoPicker;

class UnsplashPhotoPickerDelegate {
public:
    virtual ~UnsplashPhotoPickerDelegate() = default;
    virtual void didSelectPhotos(UnsplashPhotoPicker* picker, const QList<UnsplashPhoto>& photos) = 0;
    virtual void didCancel(UnsplashPhotoPicker* picker) = 0;
};

class UnsplashPhotoPicker : public QWidget, public UnsplashPhotoPickerViewControllerDelegate {
    Q_OBJECT
public:
    explicit UnsplashPhotoPicker(const UnsplashPhotoPickerConfiguration& configuration, QWidget* parent = nullptr);
    ~UnsplashPhotoPicker() override;

    UnsplashPhotoPickerViewController* photoPickerViewController() const { return photoPickerViewController_; }
    // Not owned; the client clears it before it goes away.
    UnsplashPhotoPickerDelegate* photoPickerDelegate = nullptr;

    // Sends one report (GET of the download-location link) per photo that has the link.
    static void trackDownloads(const QList<UnsplashPhoto>& photos);

    void didSelectPhotos(const QList<UnsplashPhoto>& photos) override;
    void didCancel() override;

private:
    UnsplashPhotoPickerViewController* photoPickerViewController_ = nullptr;
};
