// What the demo picture grid reports to the screen that presented it, each
// time after the grid has closed itself: a prompt to take as the screen's
// prompt, a picture (with its prompt) to take as the screen's input, or a
// project of the library to open.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class PDLEntry;

class DemoImagesViewDelegate {
public:
    virtual ~DemoImagesViewDelegate() = default;
    virtual void demoImagesUsePrompt(const QString& prompt) = 0;
    virtual void demoImagesEdit(const QImage& image, const QString& prompt) = 0;
    virtual void demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry) = 0;
};
