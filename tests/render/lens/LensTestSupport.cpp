/*
 * Draws test pictures, renders kernel recipes and measures the results in 8-bit channel steps.
 * Both render helpers first turn the recipe into a plan, and a recipe without one comes back as a
 * null QImage, so tests can assert on that before reading pixels. The registry is the one thing
 * kept between calls.
 */
#include "LensTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensKernels.h"

#include <cmath>

namespace lens_test {

const KernelRegistry& library()
{
    // Built on the first call and kept until the program ends, so filters may hold the returned
    // reference.
    static const KernelRegistry registry = [] {
        KernelRegistry r;
        registerCoreKernels(r);
        registerLensKernels(r);
        registerEffectKernels(r);
        return r;
    }();
    return registry;
}

QImage renderReference(const KernelImage& recipe)
{
    const auto plan = preparePlan(recipe);
    // The leading :: selects the global renderer that takes a plan, not this function.
    return plan ? ::renderReference(*plan) : QImage();
}

QImage renderParallel(const KernelImage& recipe, int threads)
{
    const auto plan = preparePlan(recipe);
    if (!plan)
        return {};
    RenderContext context;
    context.setMaximumThreads(threads);
    return context.render(*plan);
}

QImage flat(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Writes the raw pixel value; qRgb colours are opaque, so their premultiplied form is the
    // same.
    image.fill(colour);
    return image;
}

QImage mask(int width, int height, const std::function<int(int, int)>& value)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    // Clamped before the cast: 300 is stored as 255, where a bare cast would wrap to 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(std::clamp(value(x, y), 0, 255));
    return image;
}

QImage checker(int width, int height, int cell)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

double detail(const QImage& image, const QRect& area)
{
    double sum = 0;
    int n = 0;
    // right() is the last column inside the area, so stopping before it keeps x + 1 inside too.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            sum += std::abs(qGreen(image.pixel(x + 1, y)) - qGreen(image.pixel(x, y)));
            ++n;
        }
    // An area one column wide has no pairs and counts as smooth.
    return n ? sum / n : 0;
}

} // namespace lens_test

namespace lens_test {

int maxDifferenceOf(const QImage& a, const QImage& b)
{
    // More than two channels can differ by, so a size mismatch fails whatever the tolerance.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

PictureDifference pictureDifference(const QImage& a, const QImage& b)
{
    PictureDifference d;
    long long sum = 0;
    // Walks the size of a, so callers must compare sizes first.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int shift : {0, 8, 16}) {
                const int v = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                sum += v;
                d.largest = std::max(d.largest, v);
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

} // namespace lens_test
