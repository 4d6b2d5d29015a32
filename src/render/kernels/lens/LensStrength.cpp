// The lens blur's strength at a point of the picture, in [0, 1]: the blur
// mask placed by its offset, scale and angle, or the distance of the depth
// from the focus depth; edge blur added towards the corners; the focus
// image, the face rectangle and the eyes held sharp. Coordinates are
// normalised to [0, 1]; guides are read as [0, 1].
#include "render/kernels/lens/LensParameters.h"

#include "render/kernels/lens/LensSupport.h"

#include <cmath>

using lensBlur::clampf;
using lensBlur::smoothstep;

float LensParameters::strengthAt(float u, float v) const
{
    float s;
    if (depthMode) {
        float d = clampf((depth.sample(u, v) - depthMin) / depthRange, 0.f, 1.f);
        if (invertDepth)
            d = 1.f - d;
        s = clampf(std::abs(d - focusDepth) * 2.5f, 0.f, 1.f);
    } else {
        // Place the mask: move, turn (in square units) and scale it.
        const float aspect = float(width) / float(std::max(1, height));
        const float x = (u - 0.5f - maskShift[0]) * aspect, y = v - 0.5f - maskShift[1];
        const float xr = (maskCos * x + maskSin * y) / (maskScale * aspect);
        const float yr = (-maskSin * x + maskCos * y) / maskScale;
        s = depth.sample(xr + 0.5f, yr + 0.5f);
    }
    if (edgeBlur != 0.f) {
        const float du = u - 0.5f, dv = v - 0.5f;
        s += edgeBlur * 2.f * (du * du + dv * dv);
    }
    if (hasFocus)
        s *= 1.f - focus.sample(u, v);
    if (hasFace) {
        const float dx = std::max({faceRect[0] - u, u - (faceRect[0] + faceRect[2]), 0.f});
        const float dy = std::max({faceRect[1] - v, v - (faceRect[1] + faceRect[3]), 0.f});
        s *= smoothstep(0.f, 0.08f, std::sqrt(dx * dx + dy * dy));
    }
    for (int e = 0; e < 2; ++e) {
        if (!hasEye[e])
            continue;
        const float dx = u - eyes[e][0], dy = v - eyes[e][1];
        s *= smoothstep(0.02f, 0.06f, std::sqrt(dx * dx + dy * dy));
    }
    return clampf(s, 0.f, 1.f);
}
