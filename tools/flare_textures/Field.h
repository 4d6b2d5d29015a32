// A picture of light in floating point for the lens-flare textures: three
// channels of additive light per pixel, painted by the families in
// Painters.h and written out once as 8 bits (see Field::toImage).
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator*(const Rgb& c, double s) { return {float(c.r * s), float(c.g * s), float(c.b * s)}; }
inline Rgb operator+(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// A small fixed generator (splitmix64) so every texture is a pure function
// of its name.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    static Random forName(const QString& name);
    std::uint64_t next();
    double unit(); // [0, 1)
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    std::uint64_t state_;
};

class Field {
public:
    Field(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }
    // Half the shorter side in pixels: the unit of the painters' coordinates.
    double unit() const { return 0.5 * (w_ < h_ ? w_ : h_); }

    Rgb& at(int x, int y) { return px_[std::size_t(y) * w_ + x]; }

    // Adds light(x, y) to every pixel, with (x, y) measured from the middle
    // in units of half the shorter side (y down). Rows are shared among
    // threads.
    template <typename F>
    void add(F&& light)
    {
        const double cx = 0.5 * w_, cy = 0.5 * h_, s = 1.0 / unit();
        for (int y = 0; y < h_; ++y) {
            const double fy = (y + 0.5 - cy) * s;
            Rgb* row = &px_[std::size_t(y) * w_];
            for (int x = 0; x < w_; ++x) {
                const Rgb l = light((x + 0.5 - cx) * s, fy);
                row[x].r += l.r;
                row[x].g += l.g;
                row[x].b += l.b;
            }
        }
    }
    // Adds a round soft dot of `colour` at (x, y) (painter units) with
    // radius `radius`, only over the pixels it reaches.
    void dot(double x, double y, double radius, const Rgb& colour, double hardness = 0.5);

    // Light above 1 in any channel turns towards white; the edge fades to
    // black over the outer pixels (the outermost two are exactly black);
    // then dithered to 8 bits. With `alpha` the light goes on transparency
    // (straight colour, alpha the strongest channel), otherwise on black.
    QImage toImage(bool alpha, std::uint64_t seed) const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
};
