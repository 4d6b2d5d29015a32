// Depth information of dual-camera and portrait photos: the depth or
// disparity map and portrait matte a photo carries as auxiliary pictures,
// the focus region of its XMP region list, normalisation of depth buffers to
// 0…1 with an optional histogram stretch, and the image operations a
// depth-of-field effect needs. Logs go to the console.
#pragma once
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class PixelBuffer;

// A depth map: one 32-bit float per pixel, larger meaning further away.
struct DepthData {
    std::shared_ptr<PixelBuffer> depthDataMap;
    bool convertedFromDisparity = false;
    QVariantMap metadata;
};

// A portrait matte: 8-bit grey, white over the subject.
struct PortraitEffectsMatte {
    std::shared_ptr<PixelBuffer> mattingImage;
};

class PDLDepthDataDelegate {
public:
    virtual ~PDLDepthDataDelegate() = default;
    virtual void imageSelectionCancelled() = 0;
    virtual void singleImageSelected(const QImage& image, const QVariantMap& metadata, bool doSegmentation) = 0;
    virtual void singleImageSelectedNew(const QImage& image, const QVariantMap& metadata, bool doSegmentation) = 0;
    virtual void setNewImageMetaData(const QVariantMap& metadata) = 0;
    virtual void setNewImage(const QImage& image, const QImage& depthMap, QPointF focusPoint, float focusDepth,
                             const QImage& nearFieldMap) = 0;
    virtual void setIsFavorite(bool favorite) = 0;
    virtual void updatePhotoAsset(const QString& asset) = 0;
    virtual void setDepthMetadata(const QVariantMap& metadata) = 0;
    virtual void setMatteImage(const QImage& image) = 0;
};

class PDLDepthData {
public:
    // Not owned; the owner clears it before it goes away.
    PDLDepthDataDelegate* delegate = nullptr;
    QRectF focusRect;
    float focusDepth = 0;
    float depthMin = 0;
    float depthMax = 0;
    quint64 pixelFormat = 0;
    QVariantMap depthMetadata;
    QVariantMap matteImageData;
    std::optional<DepthData> depthData;
    std::optional<PortraitEffectsMatte> matteData;
    // Shows a user-facing alert (title, message, button); the screens install it.
    std::function<void(const QString&, const QString&, const QString&)> alertPresenter;

    // Reading photo data.
    std::optional<DepthData> depthDataFromImageData(const QByteArray& data);
    std::optional<DepthData> getDepthData(const QByteArray& data);
    std::optional<PortraitEffectsMatte> portraitEffectsMatteDataFromImageData(const QByteArray& data);
    QRectF getFocusRegion(const QByteArray& data);
    QPointF getFocusPoint() const { return focusRect.topLeft(); }
    std::optional<QVariantMap> imagePropertiesFromImageData(const QByteArray& data);
    std::optional<QVariantMap> metadataFromImageData(const QByteArray& data);
    QSizeF sizeOfImageFromImageData(const QByteArray& data);

    // Producing images. `orientation` is an EXIF orientation (1…8).
    QImage getDepthMap(const QByteArray& data, int orientation = 1);
    QImage getPortraitEffectsMatte(const QByteArray& data, int orientation = 1);
    QImage getNormalizedDepthMap(DepthData& depth, int orientationCode);
    void normalizePixelBuffer(PixelBuffer& buffer) { normalizePixelBuffer(buffer, true); }
    void normalizePixelBuffer(PixelBuffer& buffer, bool stretchHistogram);
    void setMinMaxFromPixelBuffer(PixelBuffer& buffer);
    static QImage resizeDepthMap(const QImage& image, float maxOutputSize);
    static QImage resizeDepthMapEdgePreserve(const QImage& depth, const QImage& guide);

    static QImage invertImage(const QImage& image);
    static QImage invertBlurImage(const QImage& image);
    static QImage grayscaleImage(const QImage& image);
    static QImage invertLinearImage(const QImage& image);
    static QImage invertImageWithGamma(const QImage& image, float gamma);
    static QImage invertImageWithGamma2(const QImage& image, float gamma);
    static QImage createNearFieldDepthMap(const QImage& image);
    static QImage medianFilter(const QImage& image);

    // Geometry and comparison.
    static float radAngleFromImageOrientation(int orientation);
    static float fieldOfView(QSizeF viewport, float depthOrientation, float focalLength,
                             QSizeF referenceFrameDimensions, float magnificationFactor);
    static bool almostEqual(float a, float b, float range = 0.05f);

    // Loads a photo file of the library in the background and hands it to
    // the delegate on the main queue. An empty path logs "asset is nil".
    // Destroying this object while a load runs is safe: the result is dropped.
    // Call it, and destroy the object, on the main thread.
    void returnAsset(const QString& assetPath, float maxSize = 3000);

    // Applies an EXIF orientation to the pixels.
    static QImage oriented(const QImage& image, int orientation);

private:
    struct LoadedAsset;
    static LoadedAsset loadAsset(const QString& assetPath, float maxSize);
    void deliver(LoadedAsset loaded);

    // Queued loads reach this object only through a weak reference to this.
    std::shared_ptr<PDLDepthData*> self_ = std::make_shared<PDLDepthData*>(this);

public:
    PDLDepthData() = default;
    // One object per owner: queued work refers to this one.
    PDLDepthData(const PDLDepthData&) = delete;
    PDLDepthData& operator=(const PDLDepthData&) = delete;
};
