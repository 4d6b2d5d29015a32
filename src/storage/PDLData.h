// The heavy content of a project package: the ungraded base photo, the sky
// mask, the element states and the base photo's image properties (the last
// two as binary property lists, decoded later by the editor). Kept in the
// package as the keyed archive "photo.data" (class "PDLData", root key "data").
#pragma once

#include "storage/PackageImageCoding.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

class QString;

class PDLData {
public:
    PDLData() = default;
    explicit PDLData(const QImage& photo);

    // Null images when absent.
    QImage photo;
    // The element-state set (binary property list); absent is a null reference.
    std::optional<QByteArray> stateData;
    // The image properties (binary property list); absent is a null reference.
    std::optional<QByteArray> ipData;
    QImage maskImage;

    // The bytes `photo` and `maskImage` were read from, for a record read
    // from a package; written back while the pictures are unchanged.
    package_coding::SourceBytes photoSource;
    package_coding::SourceBytes maskSource;

    // Drops all four fields.
    void cleanup();

    // The keyed archive with this record under "data" (keys "Version" 1,
    // "Photo" PNG, "Mask" PNG only when there is a mask, "State",
    // "SessionImagePropertiesKey").
    QByteArray archive(QString* error = nullptr) const;
    // Reads such an archive; only the class "PDLData" is accepted. Null (with
    // a reason in `error`) for anything else. Undecodable images become no
    // image (the reason in `warning`); the rest of the record is still used.
    // A photo or mask larger than the base photo's largest side is reduced.
    static std::shared_ptr<PDLData> unarchive(const QByteArray& bytes, QString* error = nullptr,
                                              QString* warning = nullptr);
};
