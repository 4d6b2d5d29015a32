/*
 * Turns sets of parameters into light on a Field, one function for each family of shapes. Most
 * hand Field::add a formula for a single pixel, built from Gaussians and the ramp smooth(); burst
 * and sprites instead work ray by ray and dot by dot. Light is added to what the field already
 * holds, so families can be layered. The seeded functions draw from the caller's Random one value
 * after another, so the number and order of those draws are part of the picture.
 */
#include "Painters.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {
constexpr double pi = 3.14159265358979323846;
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
} // namespace

// The edges may come in either order: with e0 above e1 the ramp falls instead of rising, which is
// how the painters fade out. smooth(1, 0.7, 0.85) gives 0.5. They must differ, since their
// difference is the divisor.
double smooth(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgb spectrum(double t)
{
    // Covers 4.8 of the six hue steps, stopping short of the return to red. t = 0.5 gives h = 2.4:
    // no red, full green and 0.4 blue.
    const double h = clamp01(t) * 0.8 * 6; // red .. violet
    return {float(clamp01(std::abs(h - 3) - 1) + clamp01(h - 4.2) * 0.6), float(clamp01(2 - std::abs(h - 2))),
            float(clamp01(2 - std::abs(h - 4)))};
}

Rgb mix(const Rgb& a, const Rgb& b, double t) { return a * (1 - t) + b * t; }

void glow(Field& f, const Glow& g)
{
    f.add([&](double x, double y) {
        const double d = std::hypot(x / g.sx, y / g.sy);
        const double fade = smooth(g.reach, g.reach * 0.7, d);
        const double s = (g.body * std::exp(-(d * d) / (g.sigma * g.sigma)) + g.tail * std::exp(-d / g.tailScale)) * fade;
        // The white core is not multiplied by fade, so coreRadius has to stay small: at radius
        // 0.22 and strength 3 it is down to about 3e-9 at d = 1.
        const double c = g.core * std::exp(-(d * d) / (g.coreRadius * g.coreRadius));
        return Rgb{float(g.colour.r * s + c), float(g.colour.g * s + c), float(g.colour.b * s + c)};
    });
}

void ring(Field& f, const Ring& r)
{
    f.add([&](double x, double y) {
        const double d = std::hypot(x / r.sx, y / r.sy);
        // The shift is a share of the radius: 0.45 with chroma 0.12 puts red at 0.504 and blue at
        // 0.396.
        const auto band = [&](double shift) {
            const double rr = r.radius * (1 + shift);
            return std::exp(-std::pow((d - rr) / r.width, 2)) * r.strength + r.fill * smooth(rr, rr - r.width, d);
        };
        const double fade = smooth(0.98, 0.9, d);
        if (r.chroma == 0) {
            const double s = band(0) * fade;
            return r.colour * s;
        }
        return Rgb{float(r.colour.r * band(r.chroma) * fade), float(r.colour.g * band(0) * fade),
                   float(r.colour.b * band(-r.chroma) * fade)};
    });
}

void iris(Field& f, const Iris& i)
{
    const double sector = 2 * pi / i.blades;
    f.add([&](double x, double y) {
        const double d = std::hypot(x, y), a = std::atan2(y, x) - i.rotation;
        // Adding fifty whole turns keeps the angle positive, because fmod keeps the sign of its
        // first argument. local is 0 at the middle of a polygon side.
        const double local = std::fmod(a + 100 * pi, sector) - sector / 2;
        // Corners lie at the full radius; with nine blades the middle of a side is at cos 20
        // degrees = 0.94 of it.
        const double polygon = std::cos(sector / 2) / std::cos(local); // 1 at corners' inscribed radius
        const double shape = i.radius * (i.roundness + (1 - i.roundness) * polygon);
        const auto body = [&](double scale) {
            const double edge = shape * scale;
            const double p = d / edge;
            const double inside = smooth(1 + i.softness, 1 - i.softness, p);
            // Multiplying by inside keeps the rim from glowing beyond the blurred edge.
            const double rim = std::exp(-std::pow((1 - p) / i.rimWidth, 2)) * inside;
            const double dip = 1 - i.centreDip * std::exp(-p * p * 3);
            return (i.fill * dip * inside + i.rim * rim);
        };
        if (i.chroma == 0)
            return i.colour * body(1);
        return Rgb{float(i.colour.r * body(1 + i.chroma)), float(i.colour.g * body(1)),
                   float(i.colour.b * body(1 - i.chroma))};
    });
}

void streak(Field& f, const Streak& s)
{
    // Half sizes in painter units: 1024 by 64 pixels gives 16 and 1.
    const double halfW = 0.5 * f.width() / f.unit(), halfH = 0.5 * f.height() / f.unit();
    f.add([&](double x, double y) {
        const double u = x / halfW, v = y / halfH; // -1..1 along and across
        const double along = std::pow(std::max(0.0, 1 - std::abs(u)), s.falloff);
        double pulse = 1;
        // Peaks fall at multiples of 1 / beads in u, so beads = 5 puts one every 0.2.
        if (s.beads > 0)
            pulse = 0.55 + 0.45 * std::pow(std::cos(u * pi * s.beads), 2);
        if (s.dashes > 0) {
            const double phase = (u + 1) * 0.5 * s.dashes;
            const double fr = phase - std::floor(phase);
            // Half the lit share of a period. A gap of 0.35 gives 0.325: light rises over 0.125 to
            // 0.255 and falls over 0.745 to 0.875. A gap below 0.1 would push the ramps past the
            // period's ends and leave a jump there.
            const double half = (1 - s.dashGap) / 2;
            pulse *= smooth(0.5 - half - 0.05, 0.5 - half + 0.08, fr) * smooth(0.5 + half + 0.05, 0.5 + half - 0.08, fr);
        }
        double glowS = 0, coreS = 0;
        for (double off : s.lines) {
            const double dv = v - off;
            glowS += std::exp(-(dv * dv) / (s.thickness * s.thickness));
            coreS += std::exp(-(dv * dv) / (s.coreThickness * s.coreThickness));
        }
        const double g = glowS * along * pulse * s.strength;
        const double c = coreS * std::pow(along, 1.5) * pulse * s.core;
        return Rgb{float(s.colour.r * g + c), float(s.colour.g * g + c), float(s.colour.b * g + c)};
    });
}

void star(Field& f, const Star& s)
{
    f.add([&](double x, double y) {
        const double d = std::hypot(x, y), a = std::atan2(y, x) - s.rotation;
        // Only a pixel centred on the very middle gets here, which takes an odd width and height;
        // it has no direction to measure.
        if (d < 1e-6)
            return Rgb{float(s.strength), float(s.strength), float(s.strength)};
        const auto spikes = [&](int n, double length, double offset) {
            const double sector = 2 * pi / n;
            // Half a sector is added before fmod and taken off after, so local is 0 on a spike's
            // axis.
            const double local = std::fmod(a - offset + 100 * pi + sector / 2, sector) - sector / 2;
            const double across = std::abs(std::sin(local)) * d; // distance from the spike's axis
            const double w = s.width * (0.4 + d);                // spikes widen a little outwards
            return std::exp(-(across * across) / (w * w)) * std::exp(-d / (length * 0.35)) * smooth(length, length * 0.6, d);
        };
        double v = spikes(s.spikes, s.length, 0);
        if (s.minorSpikes > 0)
            v += 0.6 * spikes(s.minorSpikes, s.minorLength, pi / s.minorSpikes);
        v *= s.strength * smooth(0.98, 0.85, d);
        if (s.rainbow > 0) {
            const Rgb c = mix(s.colour, spectrum(clamp01(d / s.length * 1.2)), s.rainbow);
            return c * v;
        }
        return s.colour * v;
    });
}

void burst(Field& f, Random& rnd, int count, const Rgb& colour, double minLength, double maxLength, double strength)
{
    // Each ray is splatted over its own bounding box only: a pixel far from
    // a ray gets nothing from it.
    const double u = f.unit(), cx = 0.5 * f.width(), cy = 0.5 * f.height();
    for (int i = 0; i < count; ++i) {
        const double angle = rnd.range(0, 2 * pi), length = rnd.range(minLength, maxLength);
        const double width = rnd.range(0.004, 0.012), weight = rnd.range(0.3, 1.0) * strength;
        const double ex = std::cos(angle), ey = std::sin(angle);
        // Light beyond this distance is dropped. For lengths up to 0.95 that is less than 2e-5 of
        // the brightness on the ray's axis.
        const double reach = 4 * width + 0.01;
        // Field::at does not check its indices, so the box is clipped to the picture.
        const int x0 = std::max(0, int(cx + u * (std::min(0.0, ex * length) - reach)));
        const int x1 = std::min(f.width() - 1, int(cx + u * (std::max(0.0, ex * length) + reach)) + 1);
        const int y0 = std::max(0, int(cy + u * (std::min(0.0, ey * length) - reach)));
        const int y1 = std::min(f.height() - 1, int(cy + u * (std::max(0.0, ey * length) + reach)) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = (x + 0.5 - cx) / u, py = (y + 0.5 - cy) / u;
                const double along = px * ex + py * ey, across = std::abs(py * ex - px * ey);
                // Without the test on along, the ray would also shine backwards through the
                // middle.
                if (along <= 0 || across > reach)
                    continue;
                const double d = std::hypot(px, py);
                // The thin ray widens with the distance, as a diffraction streak does.
                const double w = width * (0.5 + along);
                const double v = weight * std::exp(-(across * across) / (w * w)) * smooth(length, length * 0.3, d)
                    * smooth(0.98, 0.85, d);
                Rgb& p = f.at(x, y);
                p.r += float(colour.r * v);
                p.g += float(colour.g * v);
                p.b += float(colour.b * v);
            }
    }
}

void arc(Field& f, const Arc& a)
{
    const double halfW = 0.5 * f.width() / f.unit();
    f.add([&](double x, double y) {
        const double d = std::hypot(x, y - a.centreY);
        const double span = smooth(a.span, a.span * 0.3, std::abs(x) / halfW);
        const auto band = [&](double shift) {
            double v = 0;
            for (int k = 0; k < a.stripes; ++k) {
                // Each further stripe lies nearer the circle's centre, so lower in the picture.
                const double across = d - a.radius - shift + k * a.stripeGap;
                v += std::exp(-(across * across) / (a.width * a.width)) * (k == 0 ? 1.0 : 0.6);
            }
            return v * span * a.strength;
        };
        if (a.rainbow) {
            Rgb sum;
            for (int k = 0; k < 7; ++k) {
                const double t = k / 6.0;
                // Red gets the smallest radius here, while the plain arc below puts red outermost.
                // Dividing by 3 tempers the sum of seven overlapping bands.
                sum = sum + spectrum(t) * (band((t - 0.5) * 2 * a.chroma) / 3.0);
            }
            return sum;
        }
        return Rgb{float(a.colour.r * band(a.chroma)), float(a.colour.g * band(0)), float(a.colour.b * band(-a.chroma))};
    });
}

void sprites(Field& f, Random& rnd, int count, double ringRadius, double spread, double minSize, double maxSize,
             const Rgb& colour, double hardness, double minStrength)
{
    for (int i = 0; i < count; ++i) {
        double x, y;
        if (ringRadius > 0) {
            const double ang = rnd.range(0, 2 * pi), r = ringRadius + rnd.range(-spread, spread);
            x = std::cos(ang) * r;
            y = std::sin(ang) * r;
        } else {
            // The square root spreads the dots evenly over the disc's area; without it they would
            // crowd the middle.
            const double ang = rnd.range(0, 2 * pi), r = spread * std::sqrt(rnd.unit());
            x = std::cos(ang) * r;
            y = std::sin(ang) * r;
        }
        const double size = rnd.range(minSize, maxSize);
        const double limit = std::max(std::abs(x), std::abs(y)) + size;
        // A skipped dot leaves before its strength is drawn, so it takes three values from rnd
        // instead of four, and count is an upper limit.
        if (limit > 0.9)
            continue; // keep every dot clear of the border
        f.dot(x, y, size, colour * rnd.range(minStrength, 1.0), hardness);
    }
}

Noise::Noise(Random& rnd, int cells) : n_(cells), v_(std::size_t(cells + 1) * (cells + 1))
{
    for (double& v : v_)
        v = rnd.unit();
}

double Noise::at(double x, double y) const
{
    const double fx = std::clamp((x + 1) * 0.5, 0.0, 1.0) * n_, fy = std::clamp((y + 1) * 0.5, 0.0, 1.0) * n_;
    // At x = 1 fx equals n_, so the last cell is used with tx = 1; its right-hand lattice point is
    // the last one stored.
    const int ix = std::min(int(fx), n_ - 1), iy = std::min(int(fy), n_ - 1);
    const double tx = smooth(0, 1, fx - ix), ty = smooth(0, 1, fy - iy);
    const auto v = [&](int i, int j) { return v_[std::size_t(j) * (n_ + 1) + i]; };
    return (v(ix, iy) * (1 - tx) + v(ix + 1, iy) * tx) * (1 - ty) + (v(ix, iy + 1) * (1 - tx) + v(ix + 1, iy + 1) * tx) * ty;
}

} // namespace paint
