// What a result viewer reports to the generative screen that showed it: use
// the image in the editor, open the project it was saved as, make a video
// from it, or open the upscale screen on it. The last two do nothing unless
// the screen takes them up.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class PDLEntry;

class KestruneImageDelegate {
public:
    virtual ~KestruneImageDelegate() = default;
    // Use the image in the editor as a new base photo.
    virtual void editImage(const QImage& image, const QString& prompt) = 0;
    // Open that project in the editor.
    virtual void openProject(const std::shared_ptr<PDLEntry>& entry) = 0;
    // Make a video from the image.
    virtual void createVideo(const QImage& image) { (void)image; }
    // Open the upscale screen on the image.
    virtual void upscaleImage(const QImage& image) { (void)image; }
};
