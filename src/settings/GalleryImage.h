// One picture of a gallery: what the explore screen, the AI home gallery and
// the gallery pagers show and page through. A plain record; `icon` is the
// picture itself when it was read, none otherwise.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

class GalleryImage {
public:
    QString ID;
    int categoryID = 0;
    QString category;
    QString imagePath;
    QString iconPath;
    QString prompt;
    QString model;
    int modelID = 0;
    QString notes;
    QString iconName;
    QString imageName;
    std::optional<QImage> icon;
    int aspectRatio = 0;
};
