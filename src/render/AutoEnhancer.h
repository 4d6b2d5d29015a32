// The program's automatic enhancement behind the adjustments panel's
// "Enhance": it looks at a reduced copy of the photograph and proposes what a
// careful editor would do by hand, as the filters the render chain already
// has. A tone curve from luminance percentiles (black and white points, a
// bounded mid-tone shift); highlight and shadow amounts when a noticeable
// share of the picture is clipped or crushed; vibrance for muted colour; a
// face balance when a face is found. A balanced photograph gets little or
// nothing. The result depends on the pixels alone (no randomness, no clock).
#pragma once

#include "model/ImagePropertyOperations.h"

#include <QList>
#include <QRect>

#include <functional>
#include <memory>

class CascadeFaceDetector;
class QImage;

class AutoEnhancer final : public AutoEnhancementProvider {
public:
    // Faces in a picture, in its pixels. The default uses the vision layer's
    // cascade detector, loaded on the first photograph that needs it.
    using FaceFinder = std::function<QList<QRect>(const QImage&)>;

    // The longer side of the copy that is analysed, in pixels.
    static constexpr int analysisSide = 512;

    AutoEnhancer();
    explicit AutoEnhancer(FaceFinder findFaces);
    ~AutoEnhancer() override;

    // "CIFaceBalance", "CIVibrance", "CIToneCurve" and
    // "CIHighlightShadowAdjust", each only when it has something to do (the
    // face balance whenever a face shows enough skin). Red-eye and level
    // corrections are never proposed, whatever the flags say. A null image
    // gets nothing.
    QList<AutoAdjustmentFilter> autoAdjustmentFilters(const QImage& image, bool adjustRedEye,
                                                      bool adjustLevel) override;

private:
    QList<QRect> faces(const QImage& image);

    FaceFinder findFaces_;
    std::unique_ptr<CascadeFaceDetector> detector_;
};
