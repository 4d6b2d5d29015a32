// What the owner of the generative and home screens does for them: take an
// image as the editor's new base photo, open a project in the editor, and
// toggle its popup size.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class KestruneDelegate {
public:
    virtual ~KestruneDelegate() = default;
    virtual void useImage(const QImage& image, const QString& text) = 0;
    // `fileURL` is the project package's path.
    virtual void openProject(const QString& fileURL) = 0;
    // Toggles the owner's popup size and answers the resulting size in points.
    virtual QSize windowSize() = 0;
};
