#include "RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"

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

} // namespace render_test
