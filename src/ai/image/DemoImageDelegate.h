// What the viewer of one demo or gallery picture reports to its owner, after
// the viewer has closed itself: create again from this prompt, edit this
// picture (a picture without a project), or open this project.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class PDLEntry;

class DemoImageDelegate {
public:
    virtual ~DemoImageDelegate() = default;
    virtual void demoImageUsePrompt(const QString& prompt) = 0;
    virtual void demoImageEdit(const QImage& image, const QString& prompt) = 0;
    virtual void demoImageOpenEntry(const std::shared_ptr<PDLEntry>& entry) = 0;
};
