#include "render/kernels/LUTFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FiniteProperties.h"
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
                                 {QStringLiteral("filterIntensity"), finiteOr(filterIntensity, 0.f)},
                                 {QStringLiteral("multiplyMode"), qint64(multiplyMode ? 1 : 0)}});
}

namespace {

struct CachedTable {
    qint64 key;
    int levels;
    std::shared_ptr<const std::vector<quint32>> table;
};

} // namespace

std::shared_ptr<const std::vector<quint32>> lutTableFromImage(const QImage& image, int* levels)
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
    auto table = std::make_shared<std::vector<quint32>>(size_t(cells));
    quint32* t = table->data();
    for (int b = 0; b < n; ++b) {
        const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
        for (int g = 0; g < n; ++g) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(ty + g)) + tx;
            for (int r = 0; r < n; ++r) {
                t[size_t(b) * n * n + size_t(g) * n + size_t(r)] =
                    quint32(qRed(line[r])) | quint32(qGreen(line[r])) << 8 | quint32(qBlue(line[r])) << 16;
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
    const quint32* t = p.table->data();
    const float* lin = colour::decodeTable().data();
    const int n = p.levels;
    const float top = float(n - 1);
    const size_t sg = size_t(n), sb = size_t(n) * n;
    const colour::Curve& enc = colour::encodeCurve();
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const float a = px[3];
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = o[3] = 0.f;
            continue;
        }
        const float inv = a == 1.f ? 1.f : 1.f / a;
        float c[3], pos[3], f[3];
        int i0[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = px[k] * inv;
            pos[k] = std::clamp(enc(c[k]), 0.f, 1.f) * top;
            i0[k] = std::min(int(pos[k]), n - 2);
            f[k] = pos[k] - float(i0[k]);
        }
        // Tetrahedral interpolation: the cell is split into six tetrahedra
        // along its grey diagonal; four corners instead of eight, and exact
        // for tables that are linear in the input.
        const quint32* base = t + size_t(i0[2]) * sb + size_t(i0[1]) * sg + size_t(i0[0]);
        const float fr = f[0], fg = f[1], fb = f[2];
        size_t o1, o2;
        float w1, w2, w3;
        if (fr >= fg) {
            if (fg >= fb) { o1 = 1; o2 = 1 + sg; w1 = fr; w2 = fg; w3 = fb; }
            else if (fr >= fb) { o1 = 1; o2 = 1 + sb; w1 = fr; w2 = fb; w3 = fg; }
            else { o1 = sb; o2 = 1 + sb; w1 = fb; w2 = fr; w3 = fg; }
        } else {
            if (fr >= fb) { o1 = sg; o2 = 1 + sg; w1 = fg; w2 = fr; w3 = fb; }
            else if (fg >= fb) { o1 = sg; o2 = sg + sb; w1 = fg; w2 = fb; w3 = fr; }
            else { o1 = sb; o2 = sg + sb; w1 = fb; w2 = fg; w3 = fr; }
        }
        const quint32 q0 = base[0], q1 = base[o1], q2 = base[o2], q3 = base[1 + sg + sb];
        for (int k = 0; k < 3; ++k) {
            const int shift = 8 * k;
            const float graded = lin[(q0 >> shift) & 0xff] * (1.f - w1) + lin[(q1 >> shift) & 0xff] * (w1 - w2)
                                 + lin[(q2 >> shift) & 0xff] * (w2 - w3) + lin[(q3 >> shift) & 0xff] * w3;
            const float target = p.multiply ? c[k] * graded : graded;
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
