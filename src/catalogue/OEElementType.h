// One kind of canvas layer from "OEElementTypes.txt": a sky, an element
// (cut-out), an overlay or a water reflection, with its images, its place in
// the element library and how the canvas treats it. The editor also makes
// blank records with these defaults for its own tool lists.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class OEElementType {
public:
    OEElementType() = default;

    // A new, independent record with every field of this one.
    std::shared_ptr<OEElementType> copy() const { return std::make_shared<OEElementType>(*this); }

    qint64 index = 0;
    qint64 index2 = 0;
    qint64 elementID = 0;
    std::optional<QString> iconPath;
    std::optional<QString> imagePath;
    std::optional<QString> videoPath;
    bool videoLayer = false;
    bool skyLayer = false;
    std::optional<QString> name;
    bool visible = true;
    qint64 groupID = 0;
    std::optional<QString> groupType;
    std::optional<QString> category;
    qint64 categoryID = 0;
    qint64 categoryID2 = 0;
    qint64 categoryItem = 0;
    qint64 blendMode = 0;
    bool hasReflection = false;
    bool hasShadow = false;
    bool enableRotate = false;
    float skyColor = 0.6f;
    bool aspectFill = false;
    std::optional<QString> reflectionNormal;
    std::optional<QString> reflectionOverlay;
    qint64 reflectionBlendMode = 0;
    float reflectionOverlayOpacity = 0;
    float reflectionWaveBoost = 0;
    qint64 reflectionMode = 1;
    std::optional<QString> notes;
};
