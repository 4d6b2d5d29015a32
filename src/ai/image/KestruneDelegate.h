// The owner of a generative screen: the root tab bar, or a home, gallery or
// explore screen that presented it. The screen hands it a prompt to generate
// from, an image for the editor, a project to open or an image to make a
// video from, and asks it to toggle the window size. A screen whose owner is
// absent does nothing with these.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class PDLEntry;

class KestruneDelegate {
public:
    virtual ~KestruneDelegate() = default;
    // Make a picture from this prompt on the prompt-to-image screen.
    virtual void createImage(const QString& prompt) = 0;
    // Use the image in the editor as its new base photo; `prompt` is the
    // prompt it was made from (empty when none).
    virtual void useImage(const QImage& image, const QString& prompt) = 0;
    // Open this project in the editor.
    virtual void openProject(const std::shared_ptr<PDLEntry>& entry) = 0;
    // Make a video from the image.
    virtual void createVideo(const QImage& image) = 0;
    // Toggles the owner's window between its popup size and its largest size
    // and answers the new preferred size in points.
    virtual QSize toggleWindowSize() = 0;
};
