// See SegmentationModel.h.
#include "platform/vision/SegmentationModel.h"

#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/vision/GrabCutSegmentationModel.h"
#include "platform/vision/OnnxSegmentationModel.h"

namespace DeepLabV3 {

std::unique_ptr<SegmentationModel> load()
{
    auto& services = platform::Services::current();
    // A path in the setting takes precedence over the bundled resource.
    QString path = services.settings().value(QStringLiteral("segmentation_model"));
    if (path.isEmpty())
        path = services.resources().path(QStringLiteral("DeepLabV3.onnx"));
    // The classical segmenter steps in only when neither source gives a path. A path whose network
    // fails to load yields null below, not this fallback, so callers must check the result.
    if (path.isEmpty())
        return std::make_unique<GrabCutSegmentationModel>();
    auto network = OnnxSegmentationModel::fromFile(path);
    if (!network)
        platform::debugLog(QStringLiteral("segmentation model could not be loaded"));
    return network;
}

} // namespace DeepLabV3
