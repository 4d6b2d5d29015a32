#include "render/kernels/LUTFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <QMutex>

#include <cmath>
#include <list>

LUTFilter::LUTFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library) {}

KernelImage LUTFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    const QRect lutExtent = LUTImage.extent();
    auto roi = [lutExtent](int index, const QRect& requested) { return index == 0 ? requested : lutExtent; };
    return KernelImage::applied(kernel, inputImage.extent(), roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("LUTImage"), LUTImage},
                                 {QStringLiteral("filterIntensity"), filterIntensity},
                                 {QStringLiteral("multiplyMode"), qint64(multiplyMode ? 1 : 0)}});
}

namespace {

struct CachedTable {
    qint64 key;
    int levels;
    std::shared_ptr<const std::vector<float>> table;
};

} // namespace

std::shared_ptr<const std::vector<float>> lutTableFromImage(const QImage& image, int* levels)
{
    if (image.isNull())
        return nullptr;
    static QMutex mutex;
    static std::list<CachedTable> cache; // most recent first, a few entries
    {
        QMutexLocker lock(&mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->key == image.cacheKey()) {
                cache.splice(cache.begin(), cache, it);
                *levels = cache.front().levels;
                return cache.front().table;
            }
        }
    }
    const qint64 cells = qint64(image.width()) * image.height();
    const int n = int(std::lround(std::cbrt(double(cells))));
    if (n < 2 || qint64(n) * n * n != cells || image.width() % n != 0 || image.height() % n != 0)
        return nullptr;
    const int tilesPerRow = image.width() / n;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto table = std::make_shared<std::vector<float>>(size_t(cells) * 4);
    float* t = table->data();
    for (int b = 0; b < n; ++b) {
        const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
        for (int g = 0; g < n; ++g) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(ty + g)) + tx;
            for (int r = 0; r < n; ++r) {
                float* cell = t + 4 * (size_t(b) * n * n + size_t(g) * n + size_t(r));
                cell[0] = float(qRed(line[r])) / 255.f;
                cell[1] = float(qGreen(line[r])) / 255.f;
                cell[2] = float(qBlue(line[r])) / 255.f;
                cell[3] = 0.f;
            }
        }
    }
    QMutexLocker lock(&mutex);
    cache.push_front({image.cacheKey(), n, table});
    if (cache.size() > 24)
        cache.pop_back();
    *levels = n;
    return table;
}

void lutRow(const float* __restrict in, float* __restrict out, int width, int, const LutPrepared& p)
{
    const float* t = p.table->data();
    const int n = p.levels;
    const float top = float(n - 1);
    const size_t sg = size_t(n) * 4, sb = size_t(n) * n * 4;
    const colour::Curve& enc = colour::encodeCurve();
    const colour::Curve& dec = colour::decodeCurve();
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const float a = px[3];
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = o[3] = 0.f;
            continue;
        }
        const float inv = 1.f / a;
        float c[3], pos[3], f[3];
        int i0[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = px[k] * inv;
            pos[k] = std::clamp(enc(c[k]), 0.f, 1.f) * top;
            i0[k] = std::min(int(pos[k]), n - 2);
            f[k] = pos[k] - float(i0[k]);
        }
        const float* base = t + size_t(i0[2]) * sb + size_t(i0[1]) * sg + size_t(i0[0]) * 4;
        float graded[3];
        for (int k = 0; k < 3; ++k) {
            const float c000 = base[k], c100 = base[4 + k];
            const float c010 = base[sg + k], c110 = base[sg + 4 + k];
            const float c001 = base[sb + k], c101 = base[sb + 4 + k];
            const float c011 = base[sb + sg + k], c111 = base[sb + sg + 4 + k];
            const float c00 = c000 + (c100 - c000) * f[0], c10 = c010 + (c110 - c010) * f[0];
            const float c01 = c001 + (c101 - c001) * f[0], c11 = c011 + (c111 - c011) * f[0];
            const float c0 = c00 + (c10 - c00) * f[1], c1 = c01 + (c11 - c01) * f[1];
            graded[k] = dec(c0 + (c1 - c0) * f[2]);
        }
        for (int k = 0; k < 3; ++k) {
            const float target = p.multiply ? c[k] * graded[k] : graded[k];
            o[k] = (c[k] + (target - c[k]) * p.intensity) * a;
        }
        o[3] = a;
    }
}

KernelEntry LUTFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 4)
            return nullptr;
        LutPrepared p;
        p.table = lutTableFromImage(args[1].image().bitmap(), &p.levels);
        if (!p.table)
            return nullptr;
        p.intensity = args[2].number();
        p.multiply = args[3].number() != 0.f;
        const bool identity = p.intensity == 0.f;
        return std::make_unique<PreparedRowKernel<LutPrepared, lutRow>>(std::move(p), identity);
    };
    return e;
}
