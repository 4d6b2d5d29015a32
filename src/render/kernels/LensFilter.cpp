/*
 * Builds one application of the lens-blur kernel from an input picture, a depth image, a focus
 * image and a record of lens settings. The constructor supplies a default focus image; outputImage
 * then derives the aperture aspect, works out which part of each image a requested area needs, and
 * hands everything over by name. The pixel work and the kernel entry come from lensBlur.
 */
#include "render/kernels/LensFilter.h"

#include "render/kernels/FilterResources.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/lens/LensBlurKernel.h"

#include <cmath>

std::optional<RenderQuality> renderQualityFromValue(qint64 value)
{
    // Tested before the cast because the enum can hold any qint64: 4 gives no value rather than a
    // quality without a name.
    if (value < 0 || value > 3)
        return std::nullopt;
    return RenderQuality(value);
}

float lensBlurAspect(qint64 apertureType, float recordAspect)
{
    switch (apertureType) {
    case 0:
        return 1.0f;
    case 1:
        return 0.4f;
    case 2:
        return 0.05f;
    case 3:
        return 50.0f;
    default:
        return recordAspect;
    }
}

LensFilter::LensFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library)
{
    // hasFocusImage stays false here, so the blank mask goes to the kernel with a flag of 0 unless
    // a caller changes them.
    focusImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("blankMask.png")));
}

KernelImage LensFilter::outputImage()
{
    if (inputImage.isNull())
        return {};
    if (depthImage.isNull() || focusImage.isNull())
        return {};
    // Overwritten on every call that gets this far, so a blurAspect set from outside is lost.
    blurAspect = lensBlurAspect(ip.apertureType, ip.blurAspect);

    const QRect extent = inputImage.extent();
    const QRect depthExtent = depthImage.extent();
    const bool distorts = ip.distortion != 0.f && ip.distortionType != 0;
    // Rounded up, plus a margin of 10 pixels: a maximum radius of 12.3 gives 13 + 10 = 23, so a
    // request 50 pixels wide reads 96, less whatever falls outside the input.
    const int reach = int(std::ceil(lensBlur::maximumRadius(ip.blur, extent.width(), extent.height()))) + 10;
    auto roi = [extent, depthExtent, distorts, reach](int index, const QRect& requested) {
        if (index == 1)
            return depthExtent;
        // With distortion on, the request is not just widened by the reach: the whole input is
        // asked for.
        if (index == 0)
            return distorts ? extent : requested.adjusted(-reach, -reach, reach, reach).intersected(extent);
        return requested;
    };
    const auto flag = [](bool b) { return b ? 1.0 : 0.0; };
    const auto point = [](const QPointF& p) { return KernelVector(float(p.x()), float(p.y())); };
    const QRectF& face = ip.faceRect;
    // The images lead the list in the order the roi's indexes take them, input 0 and depth 1, so
    // keep the two in step. A rimBoost of 0.5 arrives as 1 + 12 x 0.5 = 7.
    return KernelImage::applied(
        kernel, extent, roi,
        {{QStringLiteral("inputImage"), inputImage},
         {QStringLiteral("depthImage"), depthImage},
         {QStringLiteral("focusImage"), focusImage},
         {QStringLiteral("renderQuality"), qint64(renderQuality)},
         {QStringLiteral("hasFocusImage"), flag(hasFocusImage)},
         {QStringLiteral("ip.blur"), ip.blur},
         {QStringLiteral("edgeBlur"), edgeBlur},
         {QStringLiteral("ip.lensID"), float(ip.lensID)},
         {QStringLiteral("ip.rgbSplit"), ip.rgbSplit},
         {QStringLiteral("ip.blurMaskAngle"), ip.blurMaskAngle},
         {QStringLiteral("ip.blurMaskOffset"), point(ip.blurMaskOffset)},
         {QStringLiteral("ip.blurMaskScale"), ip.blurMaskScale},
         {QStringLiteral("ip.blurHighlights"), ip.blurHighlights},
         {QStringLiteral("ip.distortion"), ip.distortion},
         {QStringLiteral("ip.distortionType"), float(ip.distortionType)},
         {QStringLiteral("rimBoost"), lensRimArgument(ip.rimBoost)},
         {QStringLiteral("ip.lensTilt"), point(ip.lensTilt)},
         {QStringLiteral("ip.colorShift"), KernelVector(ip.colorShift.x(), ip.colorShift.y(), ip.colorShift.z())},
         {QStringLiteral("blurAspect"), blurAspect},
         {QStringLiteral("ip.blurMaskTypeID"), float(ip.blurMaskTypeID)},
         {QStringLiteral("ip.apertureSides"), float(ip.apertureSides)},
         {QStringLiteral("ip.focusPoint"), point(ip.focusPoint)},
         {QStringLiteral("ip.focusDepth"), ip.focusDepth},
         {QStringLiteral("ip.depthMin"), ip.depthMin},
         {QStringLiteral("ip.depthMax"), ip.depthMax},
         {QStringLiteral("ip.hasDepthData"), flag(ip.hasDepthData)},
         {QStringLiteral("ip.invertDepthData"), flag(ip.invertDepthData)},
         {QStringLiteral("draftMode"), flag(draftMode)},
         {QStringLiteral("maskVisible"), flag(maskVisible)},
         {QStringLiteral("faceSplit"), faceSplit},
         {QStringLiteral("ip.leftEyePosition"), point(ip.leftEyePosition)},
         {QStringLiteral("ip.rightEyePosition"), point(ip.rightEyePosition)},
         {QStringLiteral("ip.faceRect"),
          KernelVector(float(face.x()), float(face.y()), float(face.width()), float(face.height()))}});
}

KernelEntry LensFilter::kernelEntry() { return lensBlur::kernelEntry(); }
