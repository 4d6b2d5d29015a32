// The photo-import holder: through it the home and tab-bar screens ask their
// owner to import a photo from files or to show the projects.
#pragma once

class QObject;

class PDLPhotoDelegate {
public:
    virtual ~PDLPhotoDelegate() = default;
    virtual void importFile() = 0;
    virtual void showProjects() = 0;
};

class PDLPhoto {
public:
    // Not owned: the editor sets itself here and outlives the holder.
    PDLPhotoDelegate* delegate = nullptr;
    // The presenting controller; never set.
    QObject* vc = nullptr;
};
