// Reading what a photo file carries besides its main picture: the XMP packet
// of the main picture (focus regions) and the auxiliary pictures stored as
// JPEG multi-picture entries (a disparity or depth map, a portrait matte),
// each told apart by the auxiliary type its own XMP names.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

struct AuxiliaryPicture {
    enum Kind { disparity, depth, matte, other };
    Kind kind = other;
    QImage image;            // 8-bit grey
    QVariantMap metadata;    // attributes of its XMP description, by local name
};

namespace photo_container {

// The XMP packet of the first picture of a JPEG file, or an empty array.
QByteArray xmpPacket(const QByteArray& jpeg);
// Attributes and simple elements of an XMP packet, by local name (first wins).
QVariantMap xmpProperties(const QByteArray& xmp);
// Regions of the XMP region list (Metadata Working Group form) as maps with
// "Type", "X", "Y", "Width" and "Height" (centre and size as fractions).
QVariantList xmpRegions(const QByteArray& xmp);
// The auxiliary pictures of a JPEG multi-picture file, in file order.
QList<AuxiliaryPicture> auxiliaryPictures(const QByteArray& file);
// What an auxiliary picture holds, from the type its metadata names
// ("AuxiliaryImageType"): disparity, depth, matte or other.
AuxiliaryPicture::Kind auxiliaryKind(const QVariantMap& metadata);
// The same for an auxiliary type name as such (a URN).
AuxiliaryPicture::Kind auxiliaryKindOfType(const QString& type);

} // namespace photo_container
