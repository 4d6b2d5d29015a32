#include "RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace render_test {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 29 + 80) % 256, (x * 7 + y * 53 + 160) % 256));
    return image;
}

QImage lookUpTable(int levels, const std::function<void(float rgb[3])>& grade)
{
    int perRow = 1;
    while (perRow * perRow < levels)
        ++perRow;
    // levels^3 cells on a grid of whole tiles: levels x levels tiles need
    // width*height == levels^3 with both multiples of levels.
    const int tilesX = perRow, tilesY = levels / perRow;
    QImage image(tilesX * levels, tilesY * levels, QImage::Format_RGB32);
    for (int b = 0; b < levels; ++b)
        for (int g = 0; g < levels; ++g)
            for (int r = 0; r < levels; ++r) {
                float c[3] = {float(r) / float(levels - 1), float(g) / float(levels - 1), float(b) / float(levels - 1)};
                if (grade)
                    grade(c);
                auto q = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
                image.setPixel((b % tilesX) * levels + r, (b / tilesX) * levels + g, qRgb(q(c[0]), q(c[1]), q(c[2])));
            }
    return image;
}

QImage grey(int width, int height, int value)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(value, value, value));
    return image;
}

int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const uchar* pa = ca.constScanLine(y);
        const uchar* pb = cb.constScanLine(y);
        for (int i = 0; i < ca.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
    }
    return worst;
}

RenderSnapshot snapshotOf(const QImage& photo)
{
    RenderSnapshot s;
    s.photo = photo;
    s.lutImage = lookUpTable(16);
    s.guideImage = grey(8, 8, 128);
    s.blurMaskImage = grey(8, 8, 255);
    s.hasMaskImage = true;
    return s;
}

QImage runFused(const KernelImage& recipe, int bandRows, int threads)
{
    const auto plan = preparePlan(recipe);
    if (!plan)
        return {};
    RenderContext context;
    context.setBandRows(bandRows);
    context.setMaximumThreads(threads);
    return context.render(*plan);
}

std::vector<EffectArguments> effectArguments()
{
    const auto image = [](const char* name) {
        return KernelImage::fromImage(platform::Services::current().resources().image(QString::fromLatin1(name)));
    };
    const KernelVector left(0.35f, 0.4f), right(0.65f, 0.4f), centre(0.5f, 0.5f);
    return {
        {"RadialBlur", {{"inputRadius", 20.f}, {"centre", centre}}},
        {"SpinBlur", {{"inputRadius", 20.f}, {"centre", centre}}},
        {"MotionBlur", {{"inputRadius", 10.f}, {"inputAngle", 0.5f}}},
        {"PrismBlur", {{"inputRadius", 10.f}, {"inputAngle", 0.f}}},
        {"EdgeBlurFilter", {{"blurIntensity", 2.f}}},
        {"Displacement", {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}, {"offsetX", 0.f}}},
        {"DisplacementBlur", {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}}},
        {"DisplacementSplit",
         {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}, {"offsetX", 0.f}}},
        {"DisplacementLines",
         {{"displacementImage", image("linesHorizontal2.png")}, {"intensity", 0.3f}, {"direction", 2.f}}},
        {"MeshFilter", {{"meshMode", 2.f}, {"meshWhite", 1.f}, {"meshInvert", 1.f}}},
        {"Glitch1", {{"amount", 2.f}, {"seed", 3.f}}},
        {"EyeBulge", {{"left", left}, {"right", right}, {"radius", 0.3f}, {"amount", 0.6f}}},
        {"EyeShift", {{"eyeShiftMask", image("tornPaper1.png")}, {"line", 0.4f}, {"amount", 0.2f}}},
        {"EyeTexture",
         {{"eyeImageL", image("glowPurple.png")},
          {"eyeImageR", image("glowPurple.png")},
          {"left", left},
          {"right", right},
          {"scale", 3.f},
          {"alpha", 1.f},
          {"hue", 0.2f}}},
        {"EyeClamp", {{"left", left}, {"right", right}, {"zigzagMode", 1.f}}},
        {"EyePixelSort", {{"eyeMask", image("blankMask.png")}, {"left", left}, {"right", right}, {"type", 1.f}}},
        {"EyeBarf",
         {{"barfTexture", image("rainbowGlitch.png")},
          {"left", left},
          {"right", right},
          {"amount", 1.f},
          {"time", 0.f}}},
        {"MouthBarf",
         {{"barfTexture", image("rainbowGlitch.png")}, {"mouth", centre}, {"amount", 1.f}, {"time", 0.3f}}},
        {"pixelSort", {{"threshold", 0.2f}, {"descending", 0.f}}},
        {"EdgeGlow", {{"intensity", 2.f}}},
        {"BloomTV", {{"intensity", 1.f}}},
        {"ColorNoise", {{"amount", 0.5f}, {"seed", 1.f}}},
        {"DitherDots", {{"cell", 2.f}}},
        {"ColorOverlay", {{"overlayImage", image("hotColdColors.png")}, {"blendMode", 0.f}, {"amount", 1.f}}},
    };
}

} // namespace render_test
