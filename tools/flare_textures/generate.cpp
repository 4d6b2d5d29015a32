// Paints every texture the lens-flare presets name into one folder.
// Usage: vl_flare_textures <output dir> <stamp file>
//
// Each texture is light in floating point (Field), drawn from the families
// of Painters.h, seeded by its name, faded to black before its border and
// dithered to 8 bits: PNG names get light on transparency, JPEG names light
// on black, both ready for screen blending. Pixel sizes follow the factors
// the presets apply, so the pieces land at sensible sizes on a 400 to
// 1000-point canvas; the largest side is 2048.
#include "Field.h"
#include "Painters.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace paint;

namespace {

constexpr double pi = 3.14159265358979323846;

// The palette.
const Rgb white{1, 1, 1}, blue{0.25f, 0.5f, 1}, cyan{0.2f, 0.85f, 1}, paleBlue{0.6f, 0.75f, 1},
    violet{0.55f, 0.3f, 1}, magenta{1, 0.3f, 0.85f}, red{1, 0.18f, 0.08f}, orange{1, 0.5f, 0.12f},
    gold{1, 0.72f, 0.28f}, warm{1, 0.82f, 0.6f}, teal{0.2f, 0.9f, 0.78f}, green{0.45f, 1, 0.45f},
    pink{1, 0.42f, 0.68f}, amber{1, 0.6f, 0.22f}, rose{1, 0.5f, 0.55f}, neutral{0.9f, 0.9f, 0.95f};

// One entry of the table. The name seeds the random generator, picks the format by its ending and
// becomes the file name, so renaming an entry also changes its dithering and seeded shapes. Names
// must stay distinct even after render() adds a missing .png, since two workers could otherwise
// write the same file at once.
struct Texture {
    const char* name;
    int width, height;
    // Worker threads run these at the same time, each with its own Field and Random, so a painter
    // must not change shared state. The ones in the table capture nothing. An entry with an empty
    // function is skipped by main().
    std::function<void(Field&, Random&)> paint;
};

// body keeps its default of 1, so tail and core are strengths relative to it. With core at 0,
// coreRadius has no effect.
Glow g(const Rgb& c, double sigma, double tail, double tailScale, double core = 0, double coreRadius = 0.05)
{
    Glow out;
    out.colour = c;
    out.sigma = sigma;
    out.tail = tail;
    out.tailScale = tailScale;
    out.core = core;
    out.coreRadius = coreRadius;
    return out;
}

// Changes its own copy of the glow. Reach counts in stretched units: sx = 2 on a 512 by 256
// texture ends the light at x = 1.96, just inside the half-width of 2. An sx above the ratio of
// width to height would carry light into the border.
Glow stretched(Glow glow, double sx, double sy)
{
    glow.sx = sx;
    glow.sy = sy;
    glow.reach = 0.98;
    return glow;
}

// Radius keeps its default of 0.85. iris() has no separate fade at the border, so 0.85 times (1 +
// chroma) times (1 + softness) must stay below 1: softness 0.15 without chroma gives 0.98.
Iris ghost(int blades, const Rgb& c, double fill, double rim, double chroma, double softness, double rotation = 0)
{
    Iris i;
    i.blades = blades;
    i.colour = c;
    i.fill = fill;
    i.rim = rim;
    i.chroma = chroma;
    i.softness = softness;
    i.rotation = rotation;
    return i;
}

// Thickness is a share of the half-height, so 0.25 means 8 pixels in a texture 64 high and 16 in
// one 128 high.
Streak line(const Rgb& c, double thickness, double falloff, double core, double strength = 1)
{
    Streak s;
    s.colour = c;
    s.thickness = thickness;
    s.falloff = falloff;
    s.core = core;
    s.strength = strength;
    return s;
}

Star spikes(int n, const Rgb& c, double length, double width, double strength)
{
    Star s;
    s.spikes = n;
    s.colour = c;
    s.length = length;
    s.width = width;
    s.strength = strength;
    return s;
}

// chroma comes before fill here, the reverse of their order in Ring. Both are doubles, so swapped
// arguments still compile.
Ring hoop(const Rgb& c, double radius, double width, double strength, double chroma = 0, double fill = 0)
{
    Ring r;
    r.colour = c;
    r.radius = radius;
    r.width = width;
    r.strength = strength;
    r.chroma = chroma;
    r.fill = fill;
    return r;
}

// Two thin streaks crossing in an X.
void crossedStreaks(Field& f, const Rgb& c, double strength)
{
    f.add([&](double x, double y) {
        const double d = std::hypot(x, y);
        // Distances to the two diagonals. The factor 3000 below lets each line fall to 1/e at
        // 0.018 units, about 5 pixels in a 512-pixel texture.
        const double a1 = std::abs(x - y) / std::sqrt(2.0), a2 = std::abs(x + y) / std::sqrt(2.0);
        // The clamp at 0 matters in the corners, where d passes 1: a negative base with the
        // exponent 1.5 would give NaN.
        const double s = (std::exp(-a1 * a1 * 3000) + std::exp(-a2 * a2 * 3000)) * std::pow(std::max(0.0, 1 - d), 1.5);
        return Rgb{float((c.r * 0.6 + 0.4) * s * strength), float((c.g * 0.6 + 0.4) * s * strength),
                   float((c.b * 0.6 + 0.4) * s * strength)};
    });
}

// A fan of thin rays opening upwards from below the middle: the light a
// curved lens edge focuses.
void fans(Field& f, Random& rnd, const Rgb& c, int count)
{
    // The rays are drawn before the pixel formula runs, so that every pixel sees the same ones.
    // Angle and strength alternate in the draws, so raising count adds rays and leaves the earlier
    // ones as they were.
    std::vector<double> angles, strengths;
    for (int i = 0; i < count; ++i) {
        angles.push_back(rnd.range(-0.9, 0.9));
        strengths.push_back(rnd.range(0.3, 1));
    }
    f.add([&](double x, double y) {
        // The rays start from (0, 0.9), near the lower border. With y pointing down, dy is
        // positive above that point and angle 0 is straight up; rays lean up to 0.9 radians, about
        // 52 degrees, either way.
        const double oy = 0.9, dx = x, dy = oy - y, d = std::hypot(dx, dy);
        // The sine used below for the distance is also 0 directly opposite a ray, so without this
        // test the rays would continue below their source.
        if (dy <= 0)
            return Rgb{};
        const double a = std::atan2(dx, dy);
        double v = 0;
        for (int i = 0; i < count; ++i) {
            const double across = std::sin(a - angles[i]) * d;
            v += strengths[i] * std::exp(-across * across * 4000);
        }
        // Fades in over 0.05 to 0.4, so the rays do not pile up where they meet, and out over 0.9
        // to 1.7, short of the top border 1.9 above the source.
        v *= smooth(0.05, 0.4, d) * smooth(1.7, 0.9, d);
        return c * v;
    });
}

// A haze: a glow broken up by soft noise.
void haze(Field& f, Random& rnd, const Rgb& c, double strength, double sx, double sy)
{
    // Takes 49 values from rnd, one for each point of a 7 by 7 lattice, so later draws by the same
    // painter depend on it.
    Noise n(rnd, 6);
    f.add([&](double x, double y) {
        const double d = std::hypot(x / sx, y / sy);
        const double v = std::exp(-d * d * 2.2) * (0.45 + 0.75 * n.at(x, y)) * smooth(1.0, 0.75, d) * strength;
        return c * v;
    });
}

// A rounded square ghost with a brighter rim.
void roundedSquare(Field& f, const Rgb& c, double half, double corner, double fill, double rim)
{
    f.add([&](double x, double y) {
        // Together these two lines give a signed distance to the outline, negative inside. With
        // half 0.7 and corner 0.2 the centre gives -0.7, the middle of a side 0, and the point
        // (0.7, 0.7) gives 0.083, which is outside the rounded corner. corner must not exceed
        // half.
        const double qx = std::max(std::abs(x) - (half - corner), 0.0), qy = std::max(std::abs(y) - (half - corner), 0.0);
        const double outside = std::hypot(qx, qy) + std::min(std::max(std::abs(x), std::abs(y)) - (half - corner), 0.0) - corner;
        // Blurs the outline by 0.02 to either side. The rim is multiplied by this too, so its
        // brightest part lies just inside.
        const double inside = smooth(0.02, -0.02, outside);
        const double edge = std::exp(-std::pow(outside / 0.05, 2)) * inside;
        return c * (fill * inside + rim * edge);
    });
}

// Three overlapping defocused discs in a row along the axis.
void tripleGhost(Field& f, const Rgb& c)
{
    f.add([&](double x, double y) {
        double v = 0;
        // Painter units. A rim reaches out to 1.15 radii, so the leftmost light is at -0.42 - 1.15
        // * 0.3 = -0.765; moved or enlarged discs must stay within 1 in the same way.
        const double centres[3][2] = {{-0.42, 0.05}, {0.1, -0.08}, {0.5, 0.1}}, radii[3] = {0.3, 0.42, 0.22};
        for (int i = 0; i < 3; ++i) {
            const double d = std::hypot(x - centres[i][0], y - centres[i][1]) / radii[i];
            // d is measured in radii, so the three discs share one profile whatever their size.
            // Their light is summed, which makes the overlaps brighter.
            v += (0.35 * smooth(1.05, 0.8, d) + 0.25 * std::exp(-std::pow((1 - d) / 0.12, 2)) * smooth(1.15, 0.95, d));
        }
        return c * v;
    });
}

// A photographic sun: disc, bloom, veiling haze and faint rays.
void photoSun(Field& f, Random& rnd, const Rgb& tint, double disc, double bloom, double veil, int rays, double rayStrength)
{
    // disc is the radius of the white core, bloom scales the width of the body and veil the
    // strength of the tail: bloom 1.6 and veil 1.4 give 0.224 and 0.7.
    glow(f, g(tint, 0.14 * bloom, 0.5 * veil, 0.32, 3.0, disc));
    glow(f, stretched(g(tint * 0.5, 0.5, 0.2 * veil, 0.5), 1.0, 0.9));
    // star() divides by the number of spikes, so 0 must not reach it. In that case rnd is left
    // untouched as well.
    if (rays > 0) {
        Star s = spikes(rays, mix(tint, white, 0.5), 0.85, 0.02, rayStrength);
        s.rotation = rnd.range(0, pi);
        star(f, s);
    }
}

// A warm film light leak: broad amber and red washes from one side with a
// hot yellow middle, broken up by soft noise.
void lightLeak(Field& f, Random& rnd)
{
    // n takes 36 values from rnd and then m takes 16, so the order of these two declarations fixes
    // the pattern.
    Noise n(rnd, 5), m(rnd, 3);
    f.add([&](double x, double y) {
        // At 768 by 480 x reaches 1.6; dividing by the aspect brings u back to -1..1. Noise::at
        // clamps its arguments, so with plain x the pattern would smear sideways beyond 1.
        const double aspect = double(f.width()) / f.height();
        const double u = x / aspect, v = y;
        const double body = std::exp(-(u * u * 1.6 + v * v * 1.1));
        const double hot = std::exp(-((u - 0.1) * (u - 0.1) * 9 + v * v * 6));
        const double redSide = std::exp(-((u + 0.45) * (u + 0.45) * 3 + (v - 0.2) * (v - 0.2) * 2));
        const double grain = 0.6 + 0.6 * n.at(u, v), swirl = 0.5 + m.at(u, v);
        const double fade = smooth(1.0, 0.7, std::hypot(u, v * 0.9));
        // The noise lies in 0 to 1, so grain varies the amber between 0.6 and 1.2 and swirl the
        // red between 0.5 and 1.5. The yellow part is left unbroken.
        Rgb c = amber * (body * grain * 0.9) + red * (redSide * swirl * 0.8) + Rgb{1, 0.92f, 0.55f} * (hot * 1.3);
        return c * fade;
    });
}

// Built once, at the first call, which main() makes before it starts its threads. The list is not
// changed afterwards and lives until the program ends, so pointers into it stay valid. Entry order
// does not affect the pictures, as each has a generator of its own.
const std::vector<Texture>& textures()
{
    static const std::vector<Texture> list = {
        // Light sources.
        {"Spark01_blank.png", 128, 128, [](Field& f, Random&) { glow(f, g(warm, 0.12, 0.12, 0.18, 1.6, 0.09)); }},
        {"spark04.png", 128, 128,
         [](Field& f, Random&) {
             glow(f, g(paleBlue, 0.35, 0.3, 0.2, 1.8, 0.1));
             star(f, spikes(6, paleBlue, 0.95, 0.02, 0.8));
         }},
        {"Spark02.png", 1024, 1024,
         [](Field& f, Random&) {
             // Shown small (a twentieth of its size): a broad white-hot core
             // so the spark still reads as the light source.
             glow(f, g(paleBlue, 0.3, 0.2, 0.2, 3.0, 0.22));
             Star s = spikes(4, white, 0.95, 0.02, 1.2);
             s.minorSpikes = 4;
             s.minorLength = 0.5;
             star(f, s);
         }},
        {"s1Center.png", 768, 768,
         [](Field& f, Random&) {
             glow(f, g(cyan, 0.2, 0.25, 0.2, 2.5, 0.06));
             star(f, spikes(4, paleBlue, 0.7, 0.01, 0.9));
         }},
        {"goldenSunPoint.png", 512, 512, [](Field& f, Random&) { glow(f, g(gold, 0.12, 0.2, 0.12, 3.0, 0.1)); }},
        {"goldenSunCenter.png", 768, 768,
         [](Field& f, Random& rnd) {
             glow(f, g(gold, 0.22, 0.35, 0.28, 1.5, 0.08));
             Star s = spikes(14, Rgb{1, 0.8f, 0.45f}, 0.9, 0.03, 0.35);
             // Up to 1 radian, which is more than the 26 degrees between 14 spikes, so the seed
             // can give any orientation.
             s.rotation = rnd.range(0, 1);
             star(f, s);
         }},
        {"ChromaRingCenter.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(neutral, 0.12, 0.15, 0.15, 2.5, 0.1));
             ring(f, hoop(white, 0.45, 0.1, 0.25, 0.12));
         }},
        {"big_red.png", 512, 512, [](Field& f, Random&) { glow(f, g(red, 0.25, 0.35, 0.25, 2.2, 0.08)); }},
        {"starCenterWhite.png", 768, 768,
         [](Field& f, Random&) {
             // A cold star: six spikes with a blue halo.
             glow(f, g(Rgb{0.35f, 0.55f, 1}, 0.18, 0.25, 0.15, 2.5, 0.05));
             Star s = spikes(6, paleBlue, 0.97, 0.008, 1.4);
             // The first spike would otherwise lie on the horizontal; a quarter turn puts one pair
             // on the vertical.
             s.rotation = pi / 2;
             s.rainbow = 0.25;
             star(f, s);
         }},
        {"polarisCenterWhite.png", 768, 768,
         [](Field& f, Random&) {
             // A warm star: four long and four short spikes, a golden halo and a faint ring.
             glow(f, g(warm, 0.1, 0.2, 0.12, 2.5, 0.05));
             Star s = spikes(4, Rgb{1, 0.92f, 0.8f}, 0.97, 0.006, 1.5);
             s.minorSpikes = 4;
             s.minorLength = 0.45;
             star(f, s);
             ring(f, hoop(warm, 0.3, 0.02, 0.2, 0.06));
         }},
        {"protonSpikes.png", 1024, 1024,
         [](Field& f, Random&) {
             glow(f, g(Rgb{0.85f, 0.7f, 1}, 0.06, 0.12, 0.1, 2.5, 0.05));
             Star s = spikes(10, Rgb{0.85f, 0.75f, 1}, 0.95, 0.006, 1.1);
             s.rotation = pi / 2;
             star(f, s);
         }},

        // Glows and halos.
        {"glowPurple.png", 256, 256, [](Field& f, Random&) { glow(f, g(violet, 0.35, 0.3, 0.25)); }},
        {"glowPurple2.png", 256, 256, [](Field& f, Random&) { glow(f, g(mix(violet, magenta, 0.5), 0.3, 0.35, 0.2, 0.8, 0.12)); }},
        {"megaGlowPurple.png", 512, 512, [](Field& f, Random&) { glow(f, g(violet, 0.3, 0.45, 0.3, 0.6, 0.1)); }},
        {"smoothGlow.png", 512, 512, [](Field& f, Random&) { glow(f, g(paleBlue, 0.3, 0.3, 0.25, 1.2, 0.1)); }},
        {"glowBlueBig.png", 512, 512, [](Field& f, Random&) { glow(f, g(blue, 0.4, 0.35, 0.3)); }},
        {"expectoBlueGlow.png", 512, 512, [](Field& f, Random&) { glow(f, g(paleBlue, 0.25, 0.3, 0.2, 1.0, 0.1)); }},
        {"GlowBallSoft.png", 256, 256, [](Field& f, Random&) { glow(f, g(warm, 0.4, 0.25, 0.3)); }},
        {"GlowBallRed2.png", 300, 300, [](Field& f, Random&) { glow(f, g(Rgb{1, 0.35f, 0.2f}, 0.45, 0.15, 0.3, 0.2, 0.2)); }},
        {"alienGlow.png", 512, 512, [](Field& f, Random&) { glow(f, g(Rgb{0.4f, 0.6f, 1}, 0.25, 0.35, 0.22, 1.5, 0.08)); }},
        {"alienGlowGold.png", 512, 512, [](Field& f, Random&) { glow(f, g(gold, 0.25, 0.35, 0.22, 1.5, 0.08)); }},
        {"digitalGlow.png", 512, 512, [](Field& f, Random&) { glow(f, g(mix(green, teal, 0.5), 0.3, 0.3, 0.25, 0.8, 0.08)); }},
        {"pinkFlareGlow.png", 512, 512, [](Field& f, Random&) { glow(f, g(pink, 0.28, 0.35, 0.25, 1.4, 0.08)); }},
        {"blur_glow.png", 512, 512, [](Field& f, Random&) { glow(f, g(teal, 0.4, 0.25, 0.3, 0.6, 0.15)); }},
        {"blur_glow2.png", 512, 512, [](Field& f, Random&) { glow(f, g(amber, 0.4, 0.25, 0.3, 0.6, 0.15)); }},
        {"fringeGlowBlue.png", 512, 256,
         [](Field& f, Random&) {
             // Shown far larger than the canvas: a faint wash with a brighter band.
             glow(f, stretched(g(blue * 0.3, 0.35, 0.15, 0.25), 2.0, 0.9));
             Streak s = line(blue, 0.04, 1.5, 0.15, 0.3);
             streak(f, s);
         }},
        {"fringeGlowSoft.png", 512, 256, [](Field& f, Random&) { glow(f, stretched(g(Rgb{0.75f, 0.9f, 1} * 0.3, 0.4, 0.12, 0.3), 2.0, 0.9)); }},
        {"warmWideGlow.png", 768, 384, [](Field& f, Random&) { glow(f, stretched(g(amber, 0.4, 0.25, 0.3, 1.2, 0.06), 2.0, 0.95)); }},
        {"quasar01", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(paleBlue, 0.22, 0.3, 0.2, 2.0, 0.08));
             ring(f, hoop(paleBlue, 0.55, 0.012, 0.35, 0.02));
             ring(f, hoop(paleBlue, 0.8, 0.01, 0.2, 0.02));
         }},
        {"quasar02", 512, 512,
         [](Field& f, Random&) {
             // A core of 0 switches the white centre off. sy = 0.3 flattens this glow to a band
             // reaching 0.29 above and below the middle; the second ellipse supplies the hot
             // centre.
             glow(f, stretched(g(magenta, 0.35, 0.25, 0.3, 0, 0.1), 1.0, 0.3));
             glow(f, stretched(g(orange, 0.2, 0.2, 0.2, 2.0, 0.06), 0.7, 0.35));
         }},
        {"quasar03", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(teal, 0.05, 0.1, 0.06, 2.0, 0.05));
             ring(f, hoop(teal, 0.42, 0.12, 0.45, 0.05, 0));
             // Same radius as the teal ring but 2.5 times as wide and much weaker, which leaves a
             // soft halo around it.
             ring(f, hoop(cyan, 0.42, 0.3, 0.1));
         }},
        {"quasar04", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(gold, 0.22, 0.3, 0.2, 1.8, 0.08));
             Star s = spikes(6, gold, 0.8, 0.06, 0.5);
             star(f, s);
         }},

        // Glares for the canvas border.
        {"softBlueGhostGlare.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(blue, 0.35, 0.2, 0.3, 0.3, 0.08));
             streak(f, line(paleBlue, 0.012, 1.0, 0.0, 0.5));
         }},
        {"blueGhostGlare.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(blue, 0.3, 0.25, 0.3));
             ring(f, hoop(paleBlue, 0.6, 0.04, 0.15, 0.04));
         }},
        {"purpleGhostGlare.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(violet, 0.35, 0.25, 0.3));
             streak(f, line(violet, 0.015, 1.0, 0.0, 0.35));
         }},
        {"bigRedSpriteGlare.png", 512, 512,
         [](Field& f, Random& rnd) {
             glow(f, g(Rgb{1, 0.35f, 0.12f}, 0.35, 0.2, 0.3));
             sprites(f, rnd, 40, 0.55, 0.2, 0.006, 0.018, Rgb{1, 0.6f, 0.3f}, 0.5, 0.4);
         }},
        {"redEdgeGlare.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(red, 0.35, 0.2, 0.3));
             streak(f, line(red, 0.02, 1.0, 0.1, 0.5));
         }},
        {"edgeBlue.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(blue, 0.4, 0.2, 0.3));
             streak(f, line(paleBlue, 0.015, 1.2, 0.05, 0.4));
         }},
        {"edgeMagenta.png", 512, 512,
         [](Field& f, Random&) {
             glow(f, g(magenta, 0.35, 0.25, 0.3));
             ring(f, hoop(magenta, 0.5, 0.08, 0.15, 0.05));
         }},

        // Anamorphic streaks and dashes (wide pictures).
        {"cyanStreak.png", 512, 64, [](Field& f, Random&) { streak(f, line(cyan, 0.35, 2.5, 0.6)); }},
        {"energyDashCyan3blur.png", 768, 192,
         [](Field& f, Random&) {
             // A falloff below 1 holds the brightness far out: halfway to the end it is still
             // 0.66, so the outer two dashes remain visible.
             Streak s = line(cyan, 0.3, 0.6, 0.3);
             s.dashes = 3;
             s.dashGap = 0.35;
             streak(f, s);
         }},
        {"epochStreaks.png", 2048, 256,
         [](Field& f, Random&) {
             Streak s = line(Rgb{0.3f, 0.7f, 1}, 0.08, 1.8, 0.7);
             // The glow's thickness of 0.08 is small against the spacing of 0.35, so the lines
             // stay apart: midway between two, each gives less than 0.01.
             s.lines = {-0.35, 0, 0.35};
             s.coreThickness = 0.02;
             streak(f, s);
         }},
        {"epochDash.png", 1024, 256,
         [](Field& f, Random&) {
             Streak s = line(cyan, 0.3, 0.3, 0.5);
             // With one dash the whole width is a single period, and the gap is split between both
             // ends: the mask starts to open at u = -0.9 and is fully open from -0.64.
             s.dashes = 1;
             s.dashGap = 0.2;
             streak(f, s);
         }},
        {"orvine06.png", 1024, 256, [](Field& f, Random&) { streak(f, line(paleBlue, 0.2, 0.8, 0.3)); }},
        {"orvine05.png", 1024, 256, [](Field& f, Random&) { streak(f, line(Rgb{0.65f, 0.45f, 1}, 0.28, 3.0, 0.15)); }},
        {"redLaserStreak.png", 1024, 64, [](Field& f, Random&) { streak(f, line(red, 0.25, 1.6, 0.9)); }},
        {"sunStreak.png", 1024, 128, [](Field& f, Random&) { streak(f, line(amber, 0.25, 2.0, 0.6)); }},
        {"sunDash1.png", 512, 64,
         [](Field& f, Random&) {
             Streak s = line(gold, 0.35, 0.4, 0.3);
             s.dashes = 1;
             s.dashGap = 0.15;
             streak(f, s);
         }},
        {"sunDoubleDash.png", 512, 128,
         [](Field& f, Random&) {
             Streak s = line(gold, 0.12, 0.4, 0.2);
             s.lines = {-0.35, 0.35};
             s.dashes = 1;
             s.dashGap = 0.15;
             streak(f, s);
         }},
        {"pulseStreak.png", 1024, 64,
         [](Field& f, Random&) {
             Streak s = line(mix(green, teal, 0.4), 0.25, 1.5, 0.5);
             s.beads = 5;
             streak(f, s);
         }},
        {"blur_streaks1.png", 1024, 128,
         [](Field& f, Random&) {
             Streak s = line(teal, 0.18, 1.5, 0.1);
             // Evenly spaced by 0.35 but shifted down by 0.05. At thickness 0.18 neighbouring
             // glows run into each other.
             s.lines = {-0.3, 0.05, 0.4};
             streak(f, s);
         }},
        {"blur_streaks12.png", 1024, 128,
         [](Field& f, Random&) {
             Streak s = line(amber, 0.18, 1.5, 0.1);
             s.lines = {-0.3, 0.05, 0.4};
             streak(f, s);
         }},
        {"blur_streaks2.png", 1024, 128, [](Field& f, Random&) { streak(f, line(teal, 0.45, 2.2, 0.05)); }},
        {"blur_streaks22.png", 1024, 128, [](Field& f, Random&) { streak(f, line(rose, 0.45, 2.2, 0.05)); }},
        {"blur_streak1.png", 1024, 64, [](Field& f, Random&) { streak(f, line(mix(teal, cyan, 0.5), 0.4, 1.8, 0.15)); }},
        {"blur_streak12.png", 1024, 64, [](Field& f, Random&) { streak(f, line(mix(amber, rose, 0.5), 0.4, 1.8, 0.15)); }},
        {"blur_streak3.png", 1024, 64, [](Field& f, Random&) { streak(f, line(pink, 0.35, 1.6, 0.3)); }},
        {"xstreak_aa.png", 512, 512, [](Field& f, Random&) { crossedStreaks(f, paleBlue, 1.0); }},
        {"xstreak_aa2.png", 512, 512, [](Field& f, Random&) { crossedStreaks(f, teal, 1.0); }},
        {"xstreak_aa22.png", 512, 512, [](Field& f, Random&) { crossedStreaks(f, warm, 1.0); }},

        // Ghosts: discs, irises, hoops and polygons.
        {"blueBlob.png", 64, 64, [](Field& f, Random&) { f.add([](double x, double y) { return blue * (0.9 * smooth(0.9, 0.5, std::hypot(x, y))); }); }},
        {"xblue_bblob.png", 512, 512, [](Field& f, Random&) { glow(f, g(blue, 0.45, 0.1, 0.2)); }},
        {"metalFlareBlueSpot.png", 256, 256,
         [](Field& f, Random&) {
             f.add([](double x, double y) {
                 const double d = std::hypot(x, y);
                 return blue * (smooth(0.8, 0.6, d) * (0.6 + 0.4 * std::exp(-d * d * 6))) + white * std::exp(-d * d * 30);
             });
         }},
        {"metalFlareBlob.png", 512, 512, [](Field& f, Random&) { f.add([](double x, double y) {
             const double d = std::hypot(x, y);
             // The rim sits on the fading edge of the disc: at d = 0.84 the fill is down to 0.175
             // and the rim adds 0.35, giving 0.525 against 0.35 further in.
             return neutral * (0.35 * smooth(0.9, 0.78, d) + 0.35 * std::exp(-std::pow((d - 0.84) / 0.05, 2)) * smooth(0.95, 0.88, d));
         }); }},
        {"blueNonagon.png", 512, 512, [](Field& f, Random&) { iris(f, ghost(9, Rgb{0.35f, 0.55f, 1}, 0.45, 0.45, 0.02, 0.025)); }},
        {"Iris9blur.png", 64, 64, [](Field& f, Random&) { iris(f, ghost(9, Rgb{0.95f, 0.88f, 0.8f}, 0.3, 0.15, 0.03, 0.12)); }},
        {"Iris9Small.png", 256, 256, [](Field& f, Random&) { iris(f, ghost(9, gold, 0.22, 0.4, 0.03, 0.03)); }},
        {"octagonIrisBlur.png", 128, 128, [](Field& f, Random&) { iris(f, ghost(8, warm, 0.5, 0.35, 0.03, 0.08)); }},
        {"blur_nonagon.png", 64, 64, [](Field& f, Random&) { iris(f, ghost(9, teal, 0.6, 0.2, 0.0, 0.15)); }},
        {"blur_nonagon2.png", 64, 64, [](Field& f, Random&) { iris(f, ghost(9, Rgb{0.85f, 0.8f, 1}, 0.6, 0.2, 0.0, 0.15)); }},
        {"floating_iris.png", 1024, 1024, [](Field& f, Random&) { iris(f, ghost(6, paleBlue, 0.25, 0.7, 0.03, 0.01, 0.3)); }},
        {"hugeDiscIris.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(7, Rgb{1, 0.4f, 0.25f}, 0.35, 0.5, 0.025, 0.02);
             // Lowers the fill at the centre from 0.35 to 0.21; the dip weakens towards the rim.
             i.centreDip = 0.4;
             iris(f, i);
         }},
        {"pentagonOrange.png", 512, 512, [](Field& f, Random&) { iris(f, ghost(5, orange, 0.4, 0.55, 0.03, 0.025, -pi / 2)); }},
        {"telephoto_disc_0.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(12, Rgb{0.8f, 1, 0.95f}, 0.7, 0.5, 0.02, 0.03);
             // At roundness 1 the polygon term drops out and the outline is a circle whatever the
             // blade count. The count must still not be 0, because iris() divides by it.
             i.roundness = 1;
             iris(f, i);
         }},
        {"telephoto_disc_3.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(12, green, 0.15, 0.4, 0.05, 0.02);
             i.roundness = 1;
             iris(f, i);
         }},
        {"telephoto_disc_4.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(12, teal, 0.6, 0.2, 0.0, 0.08);
             i.roundness = 1;
             iris(f, i);
         }},
        {"telephoto_disc_5.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(12, Rgb{0.6f, 0.9f, 1}, 0.25, 0.6, 0.04, 0.015);
             i.roundness = 1;
             i.centreDip = 0.5;
             iris(f, i);
         }},
        {"telephoto_disc_6.png", 512, 512,
         [](Field& f, Random&) {
             Iris i = ghost(12, Rgb{1, 0.85f, 0.6f}, 0.5, 0.45, 0.03, 0.03);
             i.roundness = 1;
             iris(f, i);
         }},
        {"blueSquare.png", 512, 512, [](Field& f, Random&) { roundedSquare(f, blue, 0.7, 0.2, 0.35, 0.5); }},
        {"orvine03.png", 128, 128, [](Field& f, Random&) { ring(f, hoop(teal, 0.7, 0.12, 1.0)); }},
        {"blueHoop.png", 512, 512, [](Field& f, Random&) { ring(f, hoop(blue, 0.75, 0.08, 1.0, 0.03, 0.08)); }},
        {"blueHoopBig.png", 768, 768, [](Field& f, Random&) { ring(f, hoop(paleBlue, 0.85, 0.02, 0.8, 0.02)); }},
        {"megaChromaRing.png", 768, 768,
         [](Field& f, Random&) {
             // Red lies at 0.848 and blue at 0.752, each about two widths from green at 0.8, so
             // the white ring splits into separate colours.
             Ring r = hoop(white, 0.8, 0.025, 0.9, 0.06);
             ring(f, r);
         }},
        {"blur_ghosts3.png", 512, 512, [](Field& f, Random&) { tripleGhost(f, teal); }},
        {"blur_ghosts32.png", 512, 512, [](Field& f, Random&) { tripleGhost(f, amber); }},

        // Sprites and dots.
        {"sunSprites.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 36, 0.6, 0.12, 0.01, 0.03, gold, 0.6); }},
        {"sankorSprites.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 48, 0.65, 0.06, 0.006, 0.02, paleBlue, 0.7); }},
        {"blur_sprites1.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 22, 0.55, 0.2, 0.04, 0.09, teal * 0.6, 0.6); }},
        {"blur_sprites12.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 22, 0.55, 0.2, 0.04, 0.09, amber * 0.6, 0.6); }},
        {"blur_dots2.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 30, 0, 0.8, 0.03, 0.1, teal * 0.5, 0.3); }},
        {"blur_dots22.png", 512, 512, [](Field& f, Random& rnd) { sprites(f, rnd, 30, 0, 0.8, 0.03, 0.1, rose * 0.5, 0.3); }},

        // Caustics and arcs (rotated across the axis by the layout).
        {"orvine08_caustic.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             // A rainbow arc takes its colours from spectrum() and ignores a.colour. With chroma
             // 0.05 the seven samples lie 0.017 apart, less than the width of 0.02, so they merge
             // into one band; a larger chroma needs a larger width.
             a.rainbow = true;
             a.chroma = 0.05;
             a.width = 0.02;
             arc(f, a);
         }},
        {"xblob_sstretched.png", 768, 384, [](Field& f, Random&) { glow(f, stretched(g(paleBlue, 0.35, 0.1, 0.2), 1.9, 0.5)); }},
        {"xrandom_ffans.png", 768, 384, [](Field& f, Random& rnd) { fans(f, rnd, paleBlue, 14); }},
        {"xcaustic_sstripe.png", 1024, 256,
         [](Field& f, Random&) {
             Arc a;
             a.colour = paleBlue;
             // Change centreY and radius together: their difference is the height at which the arc
             // crosses the middle column, here 0. A larger pair gives a flatter arc.
             a.centreY = 3.0;
             a.radius = 3.0;
             a.width = 0.04;
             // In the middle column the stripes cross at y = 0, 0.2, 0.4 and 0.6, the last three
             // at 0.6 of the first one's strength.
             a.stripes = 4;
             a.stripeGap = 0.2;
             a.chroma = 0.03;
             arc(f, a);
         }},
        {"neonArc.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             a.colour = mix(cyan, violet, 0.4);
             a.width = 0.03;
             a.chroma = 0.04;
             arc(f, a);
         }},
        {"ChromaSegment2.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             a.rainbow = true;
             a.chroma = 0.12;
             a.width = 0.05;
             a.span = 0.6;
             arc(f, a);
         }},
        {"sunCurve.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             a.colour = amber;
             a.width = 0.05;
             a.chroma = 0.03;
             a.strength = 0.8;
             arc(f, a);
         }},
        {"blur_caustic.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             a.colour = teal;
             a.width = 0.09;
             a.chroma = 0.05;
             a.strength = 0.6;
             arc(f, a);
         }},
        {"blur_caustic2.png", 768, 384,
         [](Field& f, Random&) {
             Arc a;
             // Apart from the colour these are the values of blur_caustic.png, and arcs draw
             // nothing from the generator, so both have the same shape. Seeded pairs such as
             // blur_sprites1.png and blur_sprites12.png differ in their dots, because their names
             // differ.
             a.colour = amber;
             a.width = 0.09;
             a.chroma = 0.05;
             a.strength = 0.6;
             arc(f, a);
         }},

        // Stars, bursts and glints.
        {"blueStarSpikes.png", 768, 768,
         [](Field& f, Random&) {
             Star s = spikes(8, paleBlue, 0.9, 0.01, 1.0);
             // Half of the 45 degrees between spikes, so the horizontal and the vertical fall into
             // gaps.
             s.rotation = pi / 8;
             star(f, s);
         }},
        {"rainbowGlint.png", 512, 512,
         [](Field& f, Random&) {
             Star s = spikes(4, white, 0.95, 0.015, 1.0);
             s.rainbow = 0.7;
             star(f, s);
             glow(f, g(warm, 0.06, 0.1, 0.08, 1.5, 0.05));
         }},
        {"alienStreaks.png", 768, 768, [](Field& f, Random& rnd) { burst(f, rnd, 90, Rgb{0.55f, 0.7f, 1}, 0.3, 0.95, 0.9); }},
        {"alienStreaksGold.png", 768, 768, [](Field& f, Random& rnd) { burst(f, rnd, 90, gold, 0.3, 0.95, 0.9); }},

        // Hazes.
        {"purpleHaze.png", 512, 512, [](Field& f, Random& rnd) { haze(f, rnd, violet, 0.6, 0.9, 0.8); }},

        // Photographic flares and the light leak (JPEG: light on black).
        {"sunFlare09.jpg", 768, 768,
         [](Field& f, Random& rnd) {
             // photoSun takes one value from rnd for the angle of its rays, then haze fills its
             // lattice. Swapping the two calls would change both.
             photoSun(f, rnd, warm, 0.09, 1.6, 1.4, 16, 0.12);
             haze(f, rnd, Rgb{0.9f, 0.8f, 0.7f}, 0.25, 1.0, 1.0);
         }},
        {"sunFlare03.jpg", 768, 768,
         [](Field& f, Random& rnd) {
             photoSun(f, rnd, Rgb{1, 0.95f, 0.85f}, 0.05, 0.6, 0.3, 0, 0);
             Star s = spikes(6, white, 0.8, 0.006, 1.0);
             star(f, s);
             ring(f, hoop(white, 0.55, 0.012, 0.3, 0.05));
         }},
        {"sunFlare10.jpg", 768, 576,
         [](Field& f, Random& rnd) {
             photoSun(f, rnd, amber, 0.1, 1.4, 1.0, 0, 0);
             // The stretch of 1.3 stays just under the half-width of 768 / 576 = 1.33, so the wash
             // ends inside the border.
             glow(f, stretched(g(Rgb{1, 0.7f, 0.4f}, 0.6, 0.1, 0.5), 1.3, 0.9));
             streak(f, line(Rgb{1, 0.75f, 0.5f}, 0.1, 1.2, 0.0, 0.5));
         }},
        {"orvine_lightleak1.jpg", 768, 480, [](Field& f, Random& rnd) { lightLeak(f, rnd); }},
    };
    return list;
}

// Runs on several threads at once. The field, the generators and the writer are local and the
// table entry is only read, so calls share nothing they change. A failed write is reported and
// returned as false, and the worker goes on with the next texture.
bool render(const Texture& t, const QString& dir)
{
    const QString name = QString::fromLatin1(t.name);
    Random rnd = Random::forName(name);
    Field f(t.width, t.height);
    t.paint(f, rnd);
    // The test is case sensitive, so endings in the table have to be lower case. JPEG cannot hold
    // transparency, hence the light on black.
    const bool jpeg = name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"));
    // Names without a dot, such as quasar01, are written as PNG. The seeds still come from the
    // bare name.
    const QString file = name.contains(u'.') ? name : name + QStringLiteral(".png");
    // The dither has a seed of its own, so it does not depend on how many values the painter drew
    // from rnd.
    const QImage image = f.toImage(!jpeg, Random::forName(name + QStringLiteral("#dither")).next());
    QImageWriter writer(dir + u'/' + file);
    // For JPEG the quality sets how much detail is lost; PNG is lossless, so there it only trades
    // time against file size.
    if (jpeg)
        writer.setQuality(92);
    else
        writer.setQuality(80); // light zlib: a fifth of the default's time, files a tenth larger
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when the folder, a texture or the stamp cannot be
// written, and 0 on success. One failed texture does not stop the others.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vl_flare_textures <output dir> <stamp file>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath creates missing parent folders too and also succeeds when the folder already exists.
    if (!QDir().mkpath(out))
        return 1;
    // Pointers into the static list, so no entry is copied. Calling an empty std::function would
    // throw, and an exception leaving a worker thread ends the program, so such entries are left
    // out here.
    std::vector<const Texture*> work;
    for (const Texture& t : textures())
        if (t.paint)
            work.push_back(&t);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    // hardware_concurrency() may return 0 when the number is unknown, so at least one thread is
    // forced: 0 gives 1, 2 gives 2 and 16 gives 4. The cap also bounds memory, since each worker
    // holds a whole floating-point field, 12 MB at 1024 by 1024.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker, and a thread that
            // finishes early simply takes the next. Each worker ends on its first index past the
            // list. work must not change while they run.
            for (std::size_t k; (k = next++) < work.size();)
                if (!render(*work[k], out))
                    ok = false;
        });
    // The workers hold references to locals of main(), so they must end before it returns, and
    // destroying a thread that has not been joined would terminate the program. After the joins ok
    // is final.
    for (std::thread& th : pool)
        th.join();
    if (!ok)
        return 1;
    // Written last, so this run touches the stamp only once every texture has been written.
    // Opening it write-only empties an existing file.
    QFile stamp(QString::fromLocal8Bit(argv[2]));
    if (!stamp.open(QIODevice::WriteOnly))
        return 1;
    stamp.write("generated\n");
    return 0;
}
