// The owner of a projects screen. The projects tab host asks it to close the
// screen that holds the browser once a project went to the editor, and hands
// it a prompt to generate from again, a project to open or an image to make
// a video from. None of the operations gives a result.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class PDLEntry;

class ProjectDelegate {
public:
    virtual ~ProjectDelegate() = default;
    // A project went to the editor: close the screen that holds the browser.
    virtual void closeBrowser() = 0;
    // Start the image generator with this prompt.
    virtual void recreateImage(const QString& prompt) = 0;
    // Open this project in the editor.
    virtual void editProject(const std::shared_ptr<PDLEntry>& entry) = 0;
    // Start the image-to-video screen with this image.
    virtual void createVideo(const QImage& image) = 0;
};
