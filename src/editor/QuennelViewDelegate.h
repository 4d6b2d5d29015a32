// What the root tab bar asks of the editor: take an image as the new base
// photo, or open a project package.
#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

class QuennelViewDelegate {
public:
    virtual ~QuennelViewDelegate() = default;
    virtual void singleImageSelectedNew(const QImage& image, const QVariantMap& metadata, bool doSegmentation) = 0;
    virtual void openDocumentAtURL(const QString& fileURL) = 0;
};
