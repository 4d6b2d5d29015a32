/*
 * Collects soft dots of light as unbounded floating-point sums, then turns them into an 8-bit
 * picture. Dots simply add up, so brightness limits, the black border and dithering are applied
 * only in toImage(), which leaves the sums unchanged. Random numbers and dither both come from
 * fixed integer hashes, so equal names and seeds give equal results.
 */
#include "Field.h"

#include <algorithm>
#include <cmath>

Random Random::forName(const QString& name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : name.toUtf8()) {
        // The cast matters: where char is signed, a byte above 127 would otherwise flip the upper
        // bits of the hash and change the sequence.
        h ^= std::uint8_t(c);
        h *= 0x100000001b3ULL;
    }
    return Random(h);
}

std::uint64_t Random::next()
{
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and always
// below 1.
double Random::unit() { return double(next() >> 11) * 0x1.0p-53; }

Field::Field(int width, int height) : w_(width), h_(height), px_(std::size_t(width) * height) {}

void Field::dot(double x, double y, double radius, const Rgb& colour, double hardness)
{
    const double u = unit();
    // Positions count from the picture's centre in multiples of unit(). The 0.75-pixel minimum
    // exceeds the 0.71 from a pixel's corner to its centre, so a tiny dot inside the picture still
    // lights a pixel.
    const double px = 0.5 * w_ + x * u, py = 0.5 * h_ + y * u, pr = std::max(radius * u, 0.75);
    const int x0 = std::max(0, int(px - pr - 1)), x1 = std::min(w_ - 1, int(px + pr + 1));
    const int y0 = std::max(0, int(py - pr - 1)), y1 = std::min(h_ - 1, int(py + pr + 1));
    // The cap keeps the division by 1 - inner away from zero.
    const double inner = std::clamp(hardness, 0.0, 0.95);
    for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx) {
            const double d = std::hypot(xx + 0.5 - px, yy + 0.5 - py) / pr;
            if (d >= 1)
                continue;
            // Flat inside `inner`, a smooth fall to the rim.
            const double t = d <= inner ? 1.0 : 1.0 - (d - inner) / (1.0 - inner);
            // With hardness 0.5 and d = 0.75, t is 0.5 and s is 0.5.
            const double s = t * t * (3 - 2 * t);
            Rgb& p = at(xx, yy);
            p.r += float(colour.r * s);
            p.g += float(colour.g * s);
            p.b += float(colour.b * s);
        }
}

namespace {

// Triangular dither noise in (-1, 1) from a hash of the pixel and channel.
double dither(std::uint64_t seed, int x, int y, int channel)
{
    // Depends only on the seed and position, so drawing order has no effect.
    std::uint64_t z = seed ^ (std::uint64_t(x) << 32) ^ (std::uint64_t(y) << 8) ^ std::uint64_t(channel);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    const double a = double(z & 0xffffffffULL) / 4294967296.0, b = double(z >> 32) / 4294967296.0;
    return a + b - 1.0;
}

int quantize(double v, double noise)
{
    // Black gets no noise and stays exactly 0. A value of 0.5 becomes 127 or 128 depending on the
    // noise.
    if (v <= 0)
        return 0;
    return std::clamp(int(std::floor(v * 255.0 + noise + 0.5)), 0, 255);
}

// 0 on the outer two pixels, rising smoothly to 1 over the next few percent.
double edgeWindow(int i, int n)
{
    // Pixels 0 and 1 give -1.5 and -0.5, hence black; pixel 2 gives 0.5 and starts the ramp.
    const double d = std::min(i, n - 1 - i) - 1.5; // distance past the black border
    const double ramp = std::max(4.0, 0.04 * n);
    if (d <= 0)
        return 0;
    const double t = std::min(1.0, d / ramp);
    return t * t * (3 - 2 * t);
}

} // namespace

QImage Field::toImage(bool alpha, std::uint64_t seed) const
{
    QImage img(w_, h_, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<double> wx(w_);
    for (int x = 0; x < w_; ++x)
        wx[x] = edgeWindow(x, w_);
    for (int y = 0; y < h_; ++y) {
        const double wy = edgeWindow(y, h_);
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w_; ++x) {
            const Rgb& p = px_[std::size_t(y) * w_ + x];
            const double win = wx[x] * wy;
            double c[3] = {std::max(0.f, p.r) * win, std::max(0.f, p.g) * win, std::max(0.f, p.b) * win};
            // Overexposed light bleeds into the other channels: a hot core
            // is white whatever its colour.
            const double m = std::max({c[0], c[1], c[2]});
            if (m > 1) {
                // For (2, 0.5, 0), m is 2 and spill 0.75, giving (1, 0.8125, 0.75). From m = 3 on,
                // the result is pure white.
                const double spill = std::min(1.0, (m - 1) / m * 1.5);
                for (double& v : c)
                    v = std::min(1.0, v / m + spill * (1 - v / m));
            }
            if (!alpha) {
                line[x] = qRgb(quantize(c[0], dither(seed, x, y, 0)), quantize(c[1], dither(seed, x, y, 1)),
                               quantize(c[2], dither(seed, x, y, 2)));
                continue;
            }
            const int a = quantize(std::max({c[0], c[1], c[2]}), dither(seed, x, y, 3));
            // Leaves before the division by a below.
            if (a == 0) {
                line[x] = 0;
                continue;
            }
            // Uses the rounded alpha, so that blending gives back the intended light. Rounding
            // down can push the quotient above 1, hence the min.
            const double k = 255.0 / a; // straight colour of the premultiplied light
            line[x] = qRgba(quantize(std::min(1.0, c[0] * k), dither(seed, x, y, 0)),
                            quantize(std::min(1.0, c[1] * k), dither(seed, x, y, 1)),
                            quantize(std::min(1.0, c[2] * k), dither(seed, x, y, 2)), a);
        }
    }
    return img;
}
