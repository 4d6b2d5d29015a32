// Reading the library's photo files for the photo grid: a thumbnail that
// shows the top of the photo, whether the file carries depth or other
// auxiliary pictures, and the chosen photo at full quality with its metadata
// and depth map. Safe on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace photo_grid {

// The file's bytes when it is a regular file of at most 256 MB; none otherwise.
std::optional<QByteArray> readPhotoFile(const QString& path);

// A thumbnail filling `size`: the photo upright, cut to its top square
// (thumbnailCrop), scaled to cover `size` and cropped about its centre. Null
// when the data is no readable picture.
QImage thumbnail(const QByteArray& data, QSize size);

// Whether any picture in the file carries auxiliary data of a named type
// (a depth or disparity map, a portrait matte, ...).
bool carriesAuxiliaryPicture(const QByteArray& data);
// Whether the file carries a depth or disparity map.
bool carriesDepth(const QByteArray& data);

// The picture upright, fitted into `maxSide` × `maxSide` when it is larger;
// null when it cannot be decoded.
QImage fittedPicture(const QByteArray& data, float maxSide);

// A chosen photo as the grid delivers it.
struct ChosenPhoto {
    QImage image;
    // The picture's properties; empty when they cannot be read.
    QVariantMap metadata;
    // Resized to at most 500 pixels; null for a photo without depth.
    QImage depthMap;
    QPointF focusPoint;
    float focusDepth = 0;
};

// Loads the photo at `path` at most `maxSide` pixels on its longest side,
// with its metadata and its depth map (turned as the photo's EXIF orientation
// says). The image is null when the file cannot be read as a picture.
ChosenPhoto loadChosenPhoto(const QString& path, float maxSide);

} // namespace photo_grid
