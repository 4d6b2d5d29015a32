#include "model/BlurTypeApplication.h"

#include "catalogue/BlurType.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"

void applyBlurType(RenderCoreInterface& core, const QList<BlurType>& blurTypes, qint64 n)
{
    const std::shared_ptr<OEImage> image = core.image();
    if (!image || !image->ip)
        return;
    // The panel offers only the table's own rows; any other number is refused
    // before anything is written, so a stray number cannot half-apply.
    if (n < 0 || n >= blurTypes.size())
        return;
    OEImageProperties& ip = *image->ip;
    const BlurType& row = blurTypes.at(n);

    ip.blurTypeID = n;
    ip.blurMaskTypeID = 1;
    ip.blurMaskOffset = QPointF(0, 0);
    ip.blurMaskAngle = 0;
    ip.blurMaskScale = 1;

    ip.blurTypeID = row.blurTypeID;
    ip.blur = row.blur;
    ip.blurMethod = static_cast<qint64>(row.blurMethod);
    ip.rgbSplit = row.rgbSplit;
    ip.blurAspect = row.blurAspect;
    ip.distortion = row.distortion;
    ip.distortionType = row.distortionType;
    ip.distortionCentered = row.distortionCentered;
    ip.colorShift = row.colorShift;
    ip.lensTilt = row.tiltShift;
    ip.rimBoost = row.rimBoost;
    ip.blurHighlights = row.blurHighlights;
}
