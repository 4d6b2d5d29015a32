/*
 * Computes pictures pixel by pixel from hashed noise, and draws icons and cut-outs as vector
 * shapes with QPainter. Integer coordinates and a seed go through hash3 to rand01, valueNoise
 * blends those values, and fbm stacks the blends into the texture behind clouds, hills and water.
 * Colours stay as unclamped RGB doubles until pack turns them into pixels. A sky palette is chosen
 * by mood and read by skyAt, which both the plain sky and the landscape call for each sky pixel.
 * The functions keep no changing state between calls, so equal arguments repeat the same choices
 * and the order of calls does not matter.
 */
#include "Painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace painters {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mixes a grid point and a seed into 32 bits. The unsigned products wrap around by design. The
// xor-shifts carry high bits down, which matters because rand01 keeps the low 24 bits. Changing
// any constant changes every picture built on the noise.
quint32 hash3(qint32 x, qint32 y, quint32 seed)
{
    quint32 h = seed * 0x9E3779B1u ^ quint32(x) * 0x85EBCA77u ^ quint32(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The low 24 bits divided by 2^24, so the result runs from 0 up to 16777215/16777216 and never
// reaches 1.
double rand01(qint32 x, qint32 y, quint32 seed) { return (hash3(x, y, seed) & 0xFFFFFF) / double(0x1000000); }

double smooth(double t) { return t * t * (3 - 2 * t); }

// Eases from 0 at a to 1 at b and stays flat outside. With a greater than b the ramp runs
// downwards: skyAt passes (0.05, 0.04, d) for a sunset sun and gets 1 at d = 0.04 and 0 at d =
// 0.05.
double smoothstep(double a, double b, double x)
{
    // Equal edges would divide by zero, so they become a hard step at a. linearMask gets here when
    // its softness is 0.
    if (a == b)
        return x < a ? 0 : 1;
    return smooth(std::clamp((x - a) / (b - a), 0.0, 1.0));
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Gives each integer grid point a random value and blends the four around (x, y). The result stays
// in 0..1, and the same point and seed always give the same value.
double valueNoise(double x, double y, quint32 seed)
{
    // Floor, not a plain cast, which would round -0.3 to 0 and leave a negative fraction. Floor
    // gives cell -1 and fraction 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const qint32 ix = qint32(fx), iy = qint32(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = rand01(ix, iy, seed), b = rand01(ix + 1, iy, seed);
    const double c = rand01(ix, iy + 1, seed), d = rand01(ix + 1, iy + 1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

// Sums octaves of noise, each about twice as fine and half as strong as the one before. It needs
// at least one octave, since with none the last division is 0 by 0.
double fbm(double x, double y, quint32 seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed, so the layers do not repeat one pattern at different
        // scales.
        sum += amp * valueNoise(x, y, seed + quint32(i) * 1013u);
        norm += amp;
        // Slightly more than 2, so the grid lines of successive octaves do not fall on top of each
        // other.
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    // Dividing by the summed weights brings the result back to 0..1 for any number of octaves.
    // Five octaves add up to 0.96875.
    return sum / norm;
}

// A working colour with nominal components 0..1. Sums such as the glow around the sun may pass 1,
// and nothing is cut off before pack.
struct RGB {
    double r = 0, g = 0, b = 0;
    RGB operator+(const RGB& o) const { return {r + o.r, g + o.g, b + o.b}; }
    RGB operator*(double k) const { return {r * k, g * k, b * k}; }
    RGB operator*(const RGB& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

RGB rgb(const QColor& c) { return {c.redF(), c.greenF(), c.blueF()}; }
RGB mixRGB(const RGB& a, const RGB& b, double t) { return a * (1 - t) + b * t; }

// Clamps and rounds each component to 0..255, so 0.5 becomes 128. The colour is not multiplied by
// alpha; the callers here write opaque RGB32 pixels.
QRgb pack(const RGB& c, double alpha = 1)
{
    const auto ch = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return qRgba(ch(c.r), ch(c.g), ch(c.b), ch(alpha));
}

// Positions are fractions of the sky: sunX of its width, sunY of its height from the top. sunSize
// is a radius in sky heights. A larger cloudCover lowers the noise level at which clouds begin.
struct SkyPalette {
    RGB top, horizon, sun, cloudLit, cloudShade;
    double sunX, sunY, sunSize, cloudCover;
    bool stars;
};

// Picks the palette by exact, case-sensitive mood name; any other name, "day" included, gets the
// last one. The seed moves the sun sideways in some moods, while dusk and golden keep it fixed.
SkyPalette paletteFor(const QString& mood, quint32 seed)
{
    const double jitter = rand01(1, 2, seed);
    SkyPalette p;
    if (mood == QLatin1String("sunset")) {
        // The values follow the field order of SkyPalette: five colours, then sunX, sunY, sunSize,
        // cloudCover and stars. Reordering the fields would silently shift their meaning in all
        // the palettes.
        p = {{0.16, 0.18, 0.42}, {1.0, 0.55, 0.25}, {1.0, 0.85, 0.55}, {1.0, 0.62, 0.45}, {0.45, 0.25, 0.35},
             0.3 + 0.4 * jitter, 0.82, 0.05, 0.45, false};
    } else if (mood == QLatin1String("dusk")) {
        p = {{0.10, 0.10, 0.30}, {0.95, 0.55, 0.60}, {1.0, 0.8, 0.7}, {0.95, 0.65, 0.75}, {0.35, 0.28, 0.45},
             0.6, 0.95, 0.035, 0.35, false};
    } else if (mood == QLatin1String("dramatic")) {
        p = {{0.20, 0.23, 0.28}, {0.62, 0.64, 0.66}, {1.0, 0.95, 0.85}, {0.85, 0.85, 0.85}, {0.22, 0.24, 0.28},
             0.7 * jitter + 0.15, 0.35, 0.02, 0.75, false};
    } else if (mood == QLatin1String("night")) {
        p = {{0.01, 0.02, 0.07}, {0.07, 0.12, 0.26}, {0.95, 0.95, 0.88}, {0.25, 0.28, 0.38}, {0.04, 0.05, 0.1},
             0.25 + 0.5 * jitter, 0.25, 0.03, 0.2, true};
    } else if (mood == QLatin1String("golden")) {
        p = {{0.28, 0.45, 0.75}, {1.0, 0.78, 0.48}, {1.0, 0.92, 0.7}, {1.0, 0.88, 0.72}, {0.62, 0.55, 0.58},
             0.7, 0.7, 0.045, 0.35, false};
    } else {
        p = {{0.16, 0.38, 0.78}, {0.66, 0.82, 0.96}, {1.0, 0.98, 0.92}, {1.0, 1.0, 1.0}, {0.7, 0.75, 0.82},
             0.75 - 0.4 * jitter, 0.2, 0.035, 0.4, false};
    }
    return p;
}

// The colour of the sky at normalised (u, v); v = 0 at the top, 1 at the horizon.
RGB skyAt(double u, double v, double aspect, const SkyPalette& p, quint32 seed)
{
    // The power holds the top colour further down: halfway to the horizon the mix is 0.33, not
    // 0.5.
    RGB c = mixRGB(p.top, p.horizon, std::pow(std::clamp(v, 0.0, 1.0), 1.6));
    // Scaling by the aspect measures both distances in sky heights, which keeps the sun and its
    // glow round in a wide picture.
    const double dx = (u - p.sunX) * aspect, dy = v - p.sunY;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The glow adds 0.35 of the sun colour at its centre and about 0.13 at a distance of 0.2.
    c = c + p.sun * (0.35 * std::exp(-d * 5.0));
    if (p.stars) {
        // The sky is cut into 1400 x 900 cells with one random value each. About one cell in 400
        // passes the threshold and becomes a star. How far it passes sets the brightness, which
        // fades to nothing at the horizon.
        const double s = rand01(qint32(u * 1400), qint32(v * 900), seed + 77);
        if (s > 0.9975)
            c = c + RGB{1, 1, 1} * ((s - 0.9975) / 0.0025 * (1 - v));
    }
    // Clouds: fbm thresholded by the cover, flattened toward the horizon.
    const double cx = u * 3.2 * aspect, cy = v * 3.2 / (0.35 + 0.65 * (1 - v) + 0.2);
    // The offsets shift the sampled part of the noise. The division above shrinks from 1.2 at the
    // top to 0.55 at the horizon, which squeezes the clouds there.
    const double n = fbm(cx + 10, cy * 1.8 + 3, seed + 11, 5);
    // A cover of 0.45 starts clouds at a noise value of 0.55 and makes them full at 0.83.
    const double density = smoothstep(1 - p.cloudCover, 1 - p.cloudCover + 0.28, n);
    if (density > 0) {
        // Samples the same noise a small step away, and the difference stands in for the slope
        // facing the light. Equal values give 0.5 and a rise of 0.05 gives 0.8. Both calls must
        // share the seed, or the difference would be unrelated noise.
        const double lightSide = std::clamp(0.5 + (fbm(cx + 10.15, cy * 1.8 + 2.9, seed + 11, 4) - n) * 6, 0.0, 1.0);
        const RGB cloud = mixRGB(p.cloudShade, p.cloudLit, lightSide * 0.7 + 0.3 * (1 - d));
        // Even the densest cloud lets 8 % of the sky behind it through.
        c = mixRGB(c, cloud, density * 0.92);
    }
    // Sun disc over the clouds only where they are thin.
    if (d < p.sunSize)
        c = mixRGB(c, p.sun, (1 - density * 0.8) * smoothstep(p.sunSize, p.sunSize * 0.8, d));
    // Components can exceed 1 near the sun or on a star, so callers have to finish with pack.
    return c;
}

} // namespace

// The FNV-1a scheme, fed with UTF-16 units: a unit above 255 enters in one step instead of byte by
// byte. Upper and lower case give different seeds. A change here would recolour the icons.
quint32 seedOf(const QString& text)
{
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// Applies the steps in a fixed order: exposure, temperature and tint, contrast, saturation or
// mono, split toning, fade. Each works on the result of the one before, so reordering them changes
// the look. The alpha of the input is dropped and the result is opaque.
QColor applyGrade(const Grade& g, const QColor& in)
{
    double c[3] = {in.redF(), in.greenF(), in.blueF()};
    // One stop doubles the value and minus one halves it.
    const double gain = std::pow(2.0, g.exposure);
    for (double& v : c)
        v *= gain;
    c[0] += g.temperature * 0.08 + g.tint * 0.025;
    c[1] -= g.tint * 0.05;
    c[2] += -g.temperature * 0.08 + g.tint * 0.025;
    // The clamp comes first because the curve holds for 0..1. Contrast 1 applies the full S-curve,
    // taking 0.25 to 0.156; 0 changes nothing; -1 pulls everything to mid grey.
    for (double& v : c) {
        v = std::clamp(v, 0.0, 1.0);
        if (g.contrast >= 0)
            v = v + g.contrast * (smooth(v) - v);
        else
            v = 0.5 + (v - 0.5) * (1 + g.contrast);
    }
    // The Rec. 709 weights add up to 1, so a neutral grey keeps its value.
    double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    // A mono grade ignores saturation. It moves each channel 80 % of the way from plain grey to
    // the tinted grey, and an invalid tint counts as white, which leaves the grey untouched.
    if (g.mono) {
        const RGB tone = g.monoTint.isValid() ? rgb(g.monoTint) : RGB{1, 1, 1};
        c[0] = mix(luma, luma * tone.r, 0.8);
        c[1] = mix(luma, luma * tone.g, 0.8);
        c[2] = mix(luma, luma * tone.b, 0.8);
    } else {
        // Moves each channel away from or towards the luma. Above 1 this can leave 0..1, which the
        // final clamp catches.
        for (double& v : c)
            v = luma + (v - luma) * g.saturation;
    }
    if (g.toneAmount > 0) {
        // Measured again because a mono tint has changed the brightness.
        luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
        // Shadows and highlights get squared weights: luma 0.25 gives 0.56 to the shadow tone and
        // 0.06 to the highlight tone, while mid grey gives 0.25 to both.
        const double ws = (1 - luma) * (1 - luma), wh = luma * luma;
        // Tones count as offsets from mid grey, so an invalid one becomes 0.5 and adds nothing.
        const RGB s = g.shadowTone.isValid() ? rgb(g.shadowTone) : RGB{0.5, 0.5, 0.5};
        const RGB h = g.highlightTone.isValid() ? rgb(g.highlightTone) : RGB{0.5, 0.5, 0.5};
        c[0] += g.toneAmount * ((s.r - 0.5) * ws + (h.r - 0.5) * wh);
        c[1] += g.toneAmount * ((s.g - 0.5) * ws + (h.g - 0.5) * wh);
        c[2] += g.toneAmount * ((s.b - 0.5) * ws + (h.b - 0.5) * wh);
    }
    // Lifts black to the fade value and leaves white in place: with 0.2, 0 becomes 0.2 and 1 stays
    // 1.
    for (double& v : c)
        v = std::clamp(g.fade + v * (1 - g.fade), 0.0, 1.0);
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
}

// Runs every table colour through applyGrade, so table and direct grading agree up to 8-bit
// rounding.
QImage lookUpTable(const Grade& grade)
{
    QImage out(512, 512, QImage::Format_RGB32);
    for (int b = 0; b < 64; ++b) {
        // Blue 10 lands in column 2, row 1, so its tile starts at pixel (128, 64).
        const int tx = (b % 8) * 64, ty = (b / 8) * 64;
        for (int g = 0; g < 64; ++g) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(ty + g));
            for (int r = 0; r < 64; ++r) {
                // Dividing by 63 makes the last level exactly 1, so pure black and pure white are
                // both in the table.
                const QColor in = QColor::fromRgbF(r / 63.0f, g / 63.0f, b / 63.0f);
                line[tx + r] = applyGrade(grade, in).rgb();
            }
        }
    }
    return out;
}

// Draws sky and hills down to the water line, then builds the lake by sampling that same scene
// upside down. Both halves go through the lambda `above`, so a change to the scene shows up in its
// reflection too.
QImage landscape(int width, int height, quint32 seed, TimeOfDay time)
{
    // Indexed by the enumerator's value, so the order must match TimeOfDay.
    static const char* moods[] = {"day", "golden", "sunset", "dusk", "night"};
    SkyPalette p = paletteFor(QLatin1String(moods[int(time)]), seed);
    // Replaces the palette's height, since hills cover the lower sky here. The far ridge averages
    // 0.44 of the picture height, about 0.73 of the sky, so a sun at 0.6 clears it while the
    // sunset palette's 0.82 would sit behind it.
    p.sunY = time == TimeOfDay::day ? 0.3 : time == TimeOfDay::night ? 0.3 : 0.6;
    p.cloudCover = std::min(p.cloudCover, 0.42);
    // The height must be at least 2: below that the horizon rounds to row 0, and the aspect and
    // sky position divide by it.
    const int horizon = int(height * 0.6);
    const int waterLine = int(height * 0.66);
    // The sky spans the rows above the horizon; keep the sun round in it.
    const double aspect = double(width) / horizon;

    // Three ridges of hills, far to near, with colours fading into the haze.
    const RGB haze = p.horizon;
    RGB hillBase[3];
    if (time == TimeOfDay::night)
        hillBase[0] = {0.05, 0.07, 0.13}, hillBase[1] = {0.03, 0.05, 0.09}, hillBase[2] = {0.02, 0.03, 0.05};
    else if (time == TimeOfDay::day)
        hillBase[0] = {0.35, 0.48, 0.62}, hillBase[1] = {0.20, 0.38, 0.28}, hillBase[2] = {0.12, 0.28, 0.14};
    else
        hillBase[0] = {0.42, 0.30, 0.42}, hillBase[1] = {0.22, 0.17, 0.25}, hillBase[2] = {0.10, 0.09, 0.12};
    // One ridge height per column, worked out in advance because `above` needs it for every pixel.
    std::vector<double> ridge[3];
    for (int layer = 0; layer < 3; ++layer) {
        ridge[layer].resize(size_t(width));
        // At a height of 1000 the ridges average rows 440, 490 and 540, nearer hills lower.
        const double base = horizon - height * (0.16 - 0.05 * layer);
        const double amp = height * (0.13 - 0.02 * layer);
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            // A horizontal line through the noise. The aspect factor gives wider pictures more
            // hills instead of stretched ones.
            const double n = fbm(u * (2.0 + layer) * aspect, layer * 7.3, seed + 31 + quint32(layer), 6);
            // Rows count downwards, so a high noise value gives a smaller row and a peak.
            ridge[layer][size_t(x)] = base + amp * (0.5 - n) * 2.2;
        }
    }
    // Colour of the scene at column x and a row that may be fractional. Layers are tested far to
    // near and the last hit wins, so near hills hide far ones. x must lie inside the picture
    // because it indexes the ridges.
    const auto above = [&](int x, double y) -> RGB {
        const double u = double(x) / width;
        RGB c = skyAt(u, y / horizon, aspect, p, seed);
        for (int layer = 0; layer < 3; ++layer) {
            const double top = ridge[layer][size_t(x)];
            // The nearest ridge can dip below the horizon, at a height of 1000 down to about row
            // 639. The second test fills the ground there, where sky would show otherwise.
            if (y >= top || (layer == 2 && y >= horizon)) {
                const double depth = (y - top) / height;
                const double texture = fbm(u * 60, y / height * 60, seed + 90 + quint32(layer), 3);
                // Noise varies the brightness by 15 % either way, and the slope darkens downwards
                // by 35 % at most.
                RGB hill = hillBase[layer] * (0.85 + 0.3 * texture) * (1 - std::min(depth * 1.5, 0.35));
                // Haze is strongest at the crest, 0.45 on the far layer, 0.225 on the middle and
                // none on the near one. It is gone a third of the picture height below the crest.
                hill = mixRGB(hill, haze, 0.45 * (2 - layer) / 2.0 * (1 - std::min(depth * 3, 1.0)));
                c = hill;
            }
        }
        return c;
    };

    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            RGB c;
            if (y < waterLine) {
                c = above(x, y);
            } else {
                // The lake mirrors the scene with small ripples and darkens
                // with depth; a glitter path runs under the sun.
                const double depth = double(y - waterLine) / (height - waterLine);
                // A shift of up to 2 pixels at the shore, growing to 15 at the bottom edge. The
                // noise is stretched sideways, so the ripples look like flat streaks.
                const double ripple = (valueNoise(x * 0.02, y * 0.35, seed + 5) - 0.5) * (4 + 26 * depth);
                // Ten rows below the water line shows the scene ten rows above it. The clamp keeps
                // a rippled row from falling into the lake itself.
                const double my = std::clamp(2.0 * waterLine - y + ripple, 0.0, double(waterLine - 1));
                // The sideways shift could leave the picture, and `above` reads the ridges at this
                // index.
                const int mx = std::clamp(int(x + ripple * 0.5), 0, width - 1);
                c = above(mx, my) * (0.78 - 0.2 * depth);
                c = mixRGB(c, RGB{0.05, 0.12, 0.16}, 0.25 * depth);
                const double su = double(x) / width - p.sunX;
                // Blocks of 3 x 2 pixels sparkle with a chance of about 7 %. The bell curve
                // narrows them to a path below the sun: at 0.05 of the width to the side, 37 % of
                // the strength is left.
                const double glitter = std::exp(-su * su * 400) * (rand01(x / 3, y / 2, seed + 9) > 0.93 ? 1 : 0);
                c = c + p.sun * (0.6 * glitter * (1 - depth));
            }
            line[x] = pack(c);
        }
    }
    return out;
}

// The sky fills the whole height, so the aspect uses it and the palette's own sun height stays.
QImage sky(int width, int height, quint32 seed, const QString& mood)
{
    SkyPalette p = paletteFor(mood, seed);
    const double aspect = double(width) / height;
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = pack(skyAt(double(x) / width, double(y) / height, aspect, p, seed));
    }
    return out;
}

namespace {

// Outlines both wings in one closed path: along the top edge from left tip to right tip, then back
// along the lower edge. A larger flap lifts the tips and bends the wings more.
void drawBird(QPainter& painter, QPointF centre, double span, double flap, const QColor& colour)
{
    QPainterPath path;
    const double h = span * 0.18;
    path.moveTo(centre + QPointF(-span / 2, -h * flap));
    path.quadTo(centre + QPointF(-span / 4, -h * 1.6 * flap), centre + QPointF(0, h * 0.3));
    path.quadTo(centre + QPointF(span / 4, -h * 1.6 * flap), centre + QPointF(span / 2, -h * flap));
    path.quadTo(centre + QPointF(span / 4, -h * 0.6 * flap), centre + QPointF(0, h * 0.8));
    path.quadTo(centre + QPointF(-span / 4, -h * 0.6 * flap), centre + QPointF(-span / 2, -h * flap));
    painter.fillPath(path, colour);
}

// A new QImage holds undefined pixels, so the fill is required before shapes are painted over it.
QImage transparentCanvas(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// The first matching keyword decides, so the order of the branches counts: "hot air" is tested
// before "balloon" because a hot air balloon's name contains both. Names without a keyword get a
// star. The second argument of rand01 numbers the property drawn, which keeps size and position
// independent.
QImage element(int size, const QString& name, quint32 seed)
{
    QImage img = transparentCanvas(size);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString n = name.toLower();
    const double s = size;
    if (n.contains("gull") || n.contains("flock") || n.contains("swallow")) {
        // "gull" is tested first, so a name with both gull and flock draws a single large bird.
        const int count = n.contains("gull") ? 1 : n.contains("flock") ? 9 : 4;
        for (int i = 0; i < count; ++i) {
            const double span = count == 1 ? s * 0.8 : s * (0.12 + 0.12 * rand01(i, 1, seed));
            const QPointF c = count == 1 ? QPointF(s / 2, s / 2)
                                         : QPointF(s * (0.15 + 0.7 * rand01(i, 2, seed)), s * (0.2 + 0.6 * rand01(i, 3, seed)));
            drawBird(painter, c, span, 0.6 + 0.8 * rand01(i, 4, seed), QColor(30, 30, 35));
        }
    } else if (n.contains("moon")) {
        const QRectF disc(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
        QRadialGradient glow(disc.center(), s * 0.5);
        // The visible disc ends at 0.74 of the glow's radius, so the fade starts right at its rim.
        glow.setColorAt(0.75, QColor(255, 250, 230, 90));
        glow.setColorAt(1.0, QColor(255, 250, 230, 0));
        painter.setBrush(glow);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, s, s));
        QPainterPath moon;
        moon.addEllipse(disc.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03));
        if (n.contains("crescent")) {
            QPainterPath bite;
            bite.addEllipse(disc.translated(s * 0.22, -s * 0.08));
            // Cuts away a disc moved to the right and slightly up, which leaves the left side lit.
            moon = moon.subtracted(bite);
        }
        painter.fillPath(moon, QColor(238, 234, 218));
        // Keeps the craters inside the moon, or inside what is left of the crescent.
        painter.setClipPath(moon);
        for (int i = 0; i < 14; ++i) {
            const double r = s * (0.03 + 0.07 * rand01(i, 5, seed));
            const QPointF c(s * (0.2 + 0.6 * rand01(i, 6, seed)), s * (0.2 + 0.6 * rand01(i, 7, seed)));
            painter.setBrush(QColor(190, 186, 172, 150));
            painter.drawEllipse(c, r, r);
        }
    } else if (n.contains("planet")) {
        const QPointF c(s / 2, s / 2);
        QRadialGradient body(c - QPointF(s * 0.1, s * 0.1), s * 0.3);
        body.setColorAt(0, QColor(240, 200, 150));
        body.setColorAt(1, QColor(150, 95, 60));
        painter.setPen(QPen(QColor(230, 210, 170, 200), s * 0.03));
        painter.setBrush(Qt::NoBrush);
        // The whole ring goes down first and the planet covers its middle. The front half is then
        // drawn again over the planet, so the ring seems to pass around it.
        painter.drawEllipse(c, s * 0.46, s * 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawEllipse(c, s * 0.25, s * 0.25);
        QPainterPath front;
        front.addRect(QRectF(0, s / 2, s, s / 2));
        painter.setClipPath(front);
        painter.setPen(QPen(QColor(235, 215, 175, 230), s * 0.03));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: start 180,
        // span 180 is the lower half.
        painter.drawArc(QRectF(c.x() - s * 0.46, c.y() - s * 0.12, s * 0.92, s * 0.24), 180 * 16, 180 * 16);
    } else if (n.contains("hot air")) {
        const QRectF envelope(s * 0.2, s * 0.05, s * 0.6, s * 0.62);
        QPainterPath shape;
        shape.moveTo(s * 0.38, s * 0.68);
        shape.cubicTo(s * 0.05, s * 0.45, s * 0.15, s * 0.05, s * 0.5, s * 0.05);
        shape.cubicTo(s * 0.85, s * 0.05, s * 0.95, s * 0.45, s * 0.62, s * 0.68);
        shape.closeSubpath();
        painter.setClipPath(shape);
        const QColor stripes[] = {QColor(220, 60, 50), QColor(245, 200, 60), QColor(40, 120, 200)};
        // Each stripe is one pixel wider than its share, so no gap shows between neighbours.
        for (int i = 0; i < 7; ++i)
            painter.fillRect(QRectF(envelope.left() + i * envelope.width() / 7, 0, envelope.width() / 7 + 1, s),
                             stripes[i % 3]);
        // The ropes and the basket hang below the envelope and would be clipped away.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(90, 70, 50), s * 0.008));
        painter.drawLine(QPointF(s * 0.39, s * 0.68), QPointF(s * 0.44, s * 0.8));
        painter.drawLine(QPointF(s * 0.61, s * 0.68), QPointF(s * 0.56, s * 0.8));
        painter.fillRect(QRectF(s * 0.43, s * 0.8, s * 0.14, s * 0.1), QColor(120, 80, 45));
    } else if (n.contains("balloon")) {
        QRadialGradient body(QPointF(s * 0.42, s * 0.3), s * 0.35);
        body.setColorAt(0, QColor(255, 120, 110));
        body.setColorAt(1, QColor(170, 20, 30));
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawEllipse(QRectF(s * 0.25, s * 0.05, s * 0.5, s * 0.6));
        painter.setPen(QPen(QColor(80, 80, 80), s * 0.006));
        QPainterPath string;
        string.moveTo(s * 0.5, s * 0.65);
        string.cubicTo(s * 0.45, s * 0.75, s * 0.55, s * 0.85, s * 0.5, s * 0.97);
        // Without this, drawPath would fill the curve of the string with the body's gradient.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(string);
    } else if (n.contains("lantern")) {
        for (int i = 0; i < 5; ++i) {
            const QPointF c(s * (0.15 + 0.7 * rand01(i, 8, seed)), s * (0.15 + 0.7 * rand01(i, 9, seed)));
            const double r = s * (0.05 + 0.06 * rand01(i, 10, seed));
            QRadialGradient g(c, r * 2.2);
            g.setColorAt(0, QColor(255, 220, 140, 255));
            g.setColorAt(0.45, QColor(255, 150, 60, 200));
            g.setColorAt(1, QColor(255, 120, 40, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(g);
            painter.drawEllipse(c, r * 2.2, r * 2.2);
            painter.setBrush(QColor(255, 190, 100));
            painter.drawRoundedRect(QRectF(c.x() - r * 0.7, c.y() - r, r * 1.4, r * 2), r * 0.4, r * 0.4);
        }
    } else {
        QPainterPath star;
        // Ten corners alternate between the outer and inner radius, starting at the top. The sine
        // is subtracted because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double a = kPi / 2 + i * kPi / 5, r = (i % 2 ? 0.18 : 0.45) * s;
            const QPointF pt(s / 2 + r * std::cos(a), s / 2 - r * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        painter.fillPath(star, QColor(255, 230, 120));
    }
    painter.end();
    return img;
}

// Builds a height field from sine waves and turns its slopes into normals. The plane waves use
// whole-number frequencies, so they continue across the tile's edges. The seed matters just for
// names without wave or ripple, where it picks one of seven phases.
QImage normalMap(int size, const QString& name, quint32 seed)
{
    const QString n = name.toLower();
    std::vector<double> h(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            double value;
            if (n.contains("wave")) {
                value = std::sin(2 * kPi * (3 * u + 7 * v)) * 0.6 + std::sin(2 * kPi * (-5 * u + 9 * v)) * 0.3
                    + std::sin(2 * kPi * (11 * u + 13 * v)) * 0.1;
            } else if (n.contains("ripple")) {
                const double r = std::hypot(u - 0.5, v - 0.5);
                value = std::sin(r * 2 * kPi * 18) * std::exp(-r * 3) + 0.2 * std::sin(2 * kPi * (4 * u + 2 * v));
            } else {
                value = std::sin(2 * kPi * (2 * u + 3 * v)) * 0.5 + std::sin(2 * kPi * (-3 * u + 4 * v)) * 0.3
                    + std::sin(2 * kPi * (5 * u + 1 * v + 0.1 * (seed % 7))) * 0.2;
            }
            h[size_t(y) * size + x] = value;
        }
    QImage out(size, size, QImage::Format_RGB32);
    const double strength = n.contains("wave") ? 6.0 : 3.0;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Neighbours wrap around the edges. Adding size first avoids a negative remainder: -1
            // in a tile of 512 becomes 511.
            const auto at = [&](int xx, int yy) { return h[size_t((yy + size) % size) * size + (xx + size) % size]; };
            // Neighbours differ less in a larger tile, and the size factor makes up for it, so the
            // relief looks equally strong at any size.
            const double dx = (at(x + 1, y) - at(x - 1, y)) * strength * size / 512.0;
            const double dy = (at(x, y + 1) - at(x, y - 1)) * strength * size / 512.0;
            const double len = std::sqrt(dx * dx + dy * dy + 1);
            // Maps -1..1 to 0..1; flat water becomes 128, 128, 255.
            line[x] = pack({(-dx / len + 1) / 2, (-dy / len + 1) / 2, (1 / len + 1) / 2});
        }
    }
    return out;
}

// Blends a dark and a light colour by noise. The first keyword found sets the pair, and other
// names keep the blue-green default.
QImage waterSurface(int size, const QString& name, quint32 seed)
{
    const QString n = name.toLower();
    RGB deep{0.05, 0.22, 0.32}, light{0.35, 0.62, 0.72};
    if (n.contains("ice"))
        deep = {0.62, 0.75, 0.82}, light = {0.92, 0.97, 1.0};
    else if (n.contains("street"))
        deep = {0.08, 0.08, 0.09}, light = {0.32, 0.32, 0.35};
    else if (n.contains("lake"))
        deep = {0.06, 0.18, 0.2}, light = {0.3, 0.5, 0.52};
    QImage out(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size * 8, v = double(y) / size * 8;
            // The noise has 8 cells across but 20 down, which draws it out into horizontal
            // streaks.
            double t = fbm(u, v * 2.5, seed, 5);
            // Ice gets bright cracks where a second noise lies within 0.01 of 0.5, a thin contour
            // line.
            if (n.contains("ice"))
                t = std::max(t, std::abs(fbm(u * 0.7, v * 0.7, seed + 3, 4) - 0.5) < 0.01 ? 1.0 : 0.0);
            line[x] = pack(mixRGB(deep, light, t));
        }
    }
    return out;
}

QImage textSample(int size, const QString& name, quint32 seed)
{
    QImage img = transparentCanvas(size);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString n = name.toLower();
    QFont font(QStringLiteral("DejaVu Serif"));
    // Qt needs a pixel size above 0, so the canvas must be at least 3 pixels.
    font.setPixelSize(size / 3);
    font.setBold(n.contains("headline"));
    font.setItalic(n.contains("signature") || n.contains("handwritten"));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRectF(0, 0, size, size * 0.8), Qt::AlignCenter, QStringLiteral("Aa"));
    // An underline, so the sample is visible even without fonts installed.
    const QColor accent = QColor::fromHsvF(float((seed % 360) / 360.0), 0.6f, 1.0f);
    painter.setPen(QPen(accent, size * 0.03, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(size * 0.25, size * 0.72), QPointF(size * 0.75, size * 0.72));
    painter.end();
    return img;
}

// Black inside the inner radius, easing to white at the outer one; swapping the radii inverts it.
// Distances are in picture widths, so an aspect of height / width gives a true circle, 0.5 for 200
// x 100.
QImage radialMask(int width, int height, double inner, double outer, double cx, double cy, double aspect)
{
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double dx = (double(x) / width - cx), dy = (double(y) / height - cy) * aspect;
            line[x] = uchar(std::lround(255 * smoothstep(inner, outer, std::sqrt(dx * dx + dy * dy))));
        }
    }
    return out;
}

// A black horizontal band that eases to white above and below. With centre 0.5, half 0.1 and
// softness 0.2, the row at 0.75 is 0.25 away and gets 215.
QImage linearMask(int width, int height, double bandCentre, double bandHalf, double softness)
{
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const double d = std::abs(double(y) / height - bandCentre);
        const uchar value = uchar(std::lround(255 * smoothstep(bandHalf, bandHalf + softness, d)));
        std::fill_n(out.scanLine(y), width, value);
    }
    return out;
}

// Each pixel adds four random values from consecutive seeds. Seeds closer than 4 share some of
// them, so unrelated grain needs seeds further apart.
QImage filmGrain(int size, quint32 seed)
{
    QImage out(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < size; ++x) {
            // Sum of uniforms: close to a normal distribution around mid grey.
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += rand01(x, y, seed + quint32(k));
            // The sum averages 2, which maps to 128. The spread is about 40 grey levels, and the
            // clamp catches the rare extremes.
            line[x] = uchar(std::clamp(128 + (v - 2) * 70, 0.0, 255.0));
        }
    }
    return out;
}

// The name's hash decides everything: its remainder by 1000 sets the hue, bits 10 and 11 the
// glyph.
QImage icon(int size, const QString& name)
{
    const quint32 seed = seedOf(name);
    QImage img = transparentCanvas(size);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hue = (seed % 1000) / 1000.0;
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor::fromHsvF(float(hue), 0.55f, 0.95f));
    // The second hue is wrapped to stay within 0..1: 0.95 becomes 0.07.
    g.setColorAt(1, QColor::fromHsvF(float(std::fmod(hue + 0.12, 1.0)), 0.75f, 0.7f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    const double s = size;
    painter.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.2, s * 0.2);
    painter.setBrush(QColor(255, 255, 255, 220));
    switch ((seed >> 10) % 4) {
    case 0:
        painter.drawEllipse(QPointF(s / 2, s / 2), s * 0.22, s * 0.22);
        break;
    case 1:
        painter.drawPolygon(QPolygonF{QPointF(s / 2, s * 0.26), QPointF(s * 0.74, s * 0.7), QPointF(s * 0.26, s * 0.7)});
        break;
    case 2:
        painter.drawPolygon(QPolygonF{QPointF(s / 2, s * 0.24), QPointF(s * 0.76, s / 2), QPointF(s / 2, s * 0.76),
                                      QPointF(s * 0.24, s / 2)});
        break;
    default:
        // The rings are outlines, so the fill goes off and a pen replaces it.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 220), s * 0.06));
        painter.drawEllipse(QPointF(s / 2, s / 2), s * 0.24, s * 0.24);
        painter.drawEllipse(QPointF(s / 2, s / 2), s * 0.1, s * 0.1);
        break;
    }
    painter.end();
    return img;
}

QImage documentIcon(int size)
{
    QImage img = transparentCanvas(size);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size, fold = s * 0.22;
    QPainterPath page;
    // The outline skips the top right corner with a diagonal, and the darker triangle drawn later
    // lies on the page side of that cut as the fold.
    page.moveTo(s * 0.18, s * 0.08);
    page.lineTo(s * 0.82 - fold, s * 0.08);
    page.lineTo(s * 0.82, s * 0.08 + fold);
    page.lineTo(s * 0.82, s * 0.92);
    page.lineTo(s * 0.18, s * 0.92);
    page.closeSubpath();
    painter.fillPath(page, QColor(245, 245, 248));
    painter.setPen(QPen(QColor(180, 180, 190), s * 0.012));
    painter.drawPath(page);
    QPainterPath corner;
    corner.moveTo(s * 0.82 - fold, s * 0.08);
    corner.lineTo(s * 0.82 - fold, s * 0.08 + fold);
    corner.lineTo(s * 0.82, s * 0.08 + fold);
    corner.closeSubpath();
    painter.fillPath(corner, QColor(210, 210, 220));
    // A small landscape on the page.
    const QRectF picture(s * 0.28, s * 0.38, s * 0.44, s * 0.3);
    painter.fillRect(picture, QColor(120, 170, 230));
    QPainterPath hill;
    hill.moveTo(picture.bottomLeft());
    // A quadratic curve rises halfway to its control point, so the hilltop sits at 0.6 of the
    // picture's height, not 0.2.
    hill.quadTo(QPointF(picture.center().x(), picture.top() + picture.height() * 0.2), picture.bottomRight());
    hill.closeSubpath();
    painter.fillPath(hill, QColor(70, 140, 90));
    painter.end();
    return img;
}

} // namespace painters
