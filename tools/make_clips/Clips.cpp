// The clips and their painters. Everything is computed from fixed seeds, so
// a clip comes out the same on every build.
#include "Clips.h"

#include "ClipEncoder.h"
#include "DemoClips.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace clips {

namespace {

// Tileable fractal value noise in 0…1 over a `width` × `height` field that
// repeats horizontally, so clouds can drift past the edge without a seam.
class CloudField {
public:
    // Sums octaves of noise into the field. Cell size and amplitude both halve per octave, and
    // dividing by the summed amplitudes brings the result back to 0…1. With baseCell 256 and 6
    // octaves the cells run 256, 128 … 8 and the divisor is 1.96875. At least one octave must run
    // (baseCell 2 or more, octaves 1 or more), or the divisor stays 0.
    CloudField(int width, int height, quint32 seed, int baseCell, int octaves)
        : width_(width), height_(height), values_(size_t(width) * size_t(height), 0.f)
    {
        float amplitude = 1.f;
        float total = 0.f;
        int cell = baseCell;
        for (int octave = 0; octave < octaves && cell >= 2; ++octave) {
            addOctave(seed + quint32(octave) * 7919u, cell, amplitude);
            total += amplitude;
            amplitude *= 0.5f;
            cell /= 2;
        }
        for (float& v : values_)
            v /= total;
    }

    // Horizontally interpolated sample at (x, row); x wraps.
    float sample(double x, int row) const
    {
        // Using floor rather than a plain remainder keeps negative x in range, which the drifting
        // clouds rely on: in a field 2048 wide, x = -0.9 becomes 2047.1 and blends column 2047
        // with column 0 at f = 0.1.
        const double wrapped = x - std::floor(x / width_) * width_;
        // A tiny negative x can round up to exactly width_, so the remainder is still needed here.
        // The row is not checked and must lie in 0…height_ - 1.
        const int x0 = int(wrapped) % width_;
        const int x1 = (x0 + 1) % width_;
        const float f = float(wrapped - std::floor(wrapped));
        const float* line = values_.data() + size_t(row) * size_t(width_);
        return line[x0] + (line[x1] - line[x0]) * f;
    }

private:
    // Hashes a grid point to a repeatable value in 0…1. The unsigned products wrap by design, and
    // 24 bits are kept because a float holds that many exactly. Nothing is stored per grid point,
    // so grid rows below the field can be asked for too.
    static float lattice(quint32 seed, int x, int y)
    {
        quint32 h = seed ^ (quint32(x) * 374761393u) ^ (quint32(y) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return float(h & 0xFFFFFF) / float(0xFFFFFF);
    }

    // Has zero slope at 0 and 1, so neighbouring cells join without visible creases.
    static float smooth(float t) { return t * t * (3.f - 2.f * t); }

    void addOctave(quint32 seed, int cell, float amplitude)
    {
        // A whole number of columns is stretched over the width, even where the cell size does not
        // divide it. Horizontal positions therefore count in columns, while vertical ones count in
        // cells.
        const int columns = std::max(1, width_ / cell);
        for (int y = 0; y < height_; ++y) {
            const float fy = float(y) / float(cell);
            const int gy = int(fy);
            const float ty = smooth(fy - float(gy));
            float* line = values_.data() + size_t(y) * size_t(width_);
            for (int x = 0; x < width_; ++x) {
                const float fx = float(x) * float(columns) / float(width_);
                const int gx = int(fx);
                const float tx = smooth(fx - float(gx));
                // The right neighbour of the last column is column 0, which makes the field repeat
                // horizontally. With 8 columns, gx = 7 blends towards column 0. Rows do not wrap.
                const int gx1 = (gx + 1) % columns;
                const float a = lattice(seed, gx % columns, gy);
                const float b = lattice(seed, gx1, gy);
                const float c = lattice(seed, gx % columns, gy + 1);
                const float d = lattice(seed, gx1, gy + 1);
                const float top = a + (b - a) * tx;
                const float bottom = c + (d - c) * tx;
                line[x] += amplitude * (top + (bottom - top) * ty);
            }
        }
    }

    int width_;
    int height_;
    // Row by row: the value at (x, y) is at y * width_ + x.
    std::vector<float> values_;
};

// Rises smoothly from 0 at edge0 to 1 at edge1; the edges must differ. Between 0.50 and 0.66, x =
// 0.58 gives t = 0.5 and a result of 0.5.
float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// A blue sky, pale towards the horizon, with two layers of clouds drifting to
// the right at different speeds (the nearer, lower layer faster).
Clip driftingClouds()
{
    Clip clip;
    clip.name = QStringLiteral("sky_drifting_clouds.mp4");
    clip.width = 1280;
    clip.height = 720;
    clip.framesPerSecond = 25;
    clip.frameCount = 12 * 25;
    clip.keyFrameInterval = 25;
    const int fieldWidth = 2048;
    // The fields are costly, so they are built once here and not per frame. Shared pointers let
    // the painter outlive this function and let copies of the clip use the same fields.
    auto far = std::make_shared<CloudField>(fieldWidth, clip.height, 1234u, 256, 6);
    auto near = std::make_shared<CloudField>(fieldWidth, clip.height, 98765u, 512, 6);
    const int width = clip.width;
    const int height = clip.height;
    clip.paint = [far, near, width, height](int index) {
        QImage image(width, height, QImage::Format_RGB32);
        // Sampling further left moves the picture right: at frame 100 the far layer reads 90
        // columns to the left, so its clouds stand 90 pixels further right. The near layer is also
        // stretched by 1 / 0.8, so its 2.2 columns per frame appear as 2.75 pixels.
        const double farShift = -0.9 * index;
        const double nearShift = -2.2 * index;
        for (int y = 0; y < height; ++y) {
            const float v = float(y) / float(height - 1);
            // Sky: deep blue at the top to a pale haze at the horizon.
            const float skyR = 40.f + 150.f * v;
            const float skyG = 100.f + 115.f * v;
            const float skyB = 200.f + 45.f * v;
            // Clouds thin out towards the horizon and are lit from above.
            const float coverage = 0.50f + 0.12f * v;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float a = far->sample(x + farShift, y);
                const float b = near->sample(x * 0.8 + nearShift, y);
                const float density = 0.45f * a + 0.55f * b;
                // The same density counts for less lower down: 0.62 gives about 0.84 cloud in the
                // top row, where coverage is 0.50, and none in the bottom row, where it is 0.62.
                const float cloud = smoothstep(coverage, coverage + 0.16f, density);
                // Darkening starts 0.05 above the coverage threshold, so thin cloud edges stay
                // bright and dense cores turn grey.
                const float shade = 255.f - 70.f * smoothstep(coverage + 0.05f, coverage + 0.35f, density) - 20.f * v;
                const int r = int(skyR + (shade - skyR) * cloud + 0.5f);
                const int g = int(skyG + (shade - skyG) * cloud + 0.5f);
                // Blue aims 8 higher than the other channels for a cooler white. That target can
                // pass 255, so the channels are clamped before packing.
                const int bl = int(skyB + (shade + 8.f - skyB) * cloud + 0.5f);
                line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(bl, 0, 255));
            }
        }
        return image;
    };
    return clip;
}


// The introduction loop of the welcome and what's-new screens: soft coloured
// lights circling slowly over a deep violet ground, with a ring of light
// breathing in the middle. Every motion is a whole number of turns over the
// clip, so its last frame leads seamlessly into its first.
Clip introductionLoop()
{
    Clip clip;
    clip.name = QStringLiteral("vistaloom_splash2_1.mp4");
    clip.width = 960;
    clip.height = 540;
    clip.framesPerSecond = 25;
    clip.frameCount = 6 * 25;
    clip.keyFrameInterval = 25;
    const int width = clip.width;
    const int height = clip.height;
    const int frames = clip.frameCount;
    clip.paint = [width, height, frames](int index) {
        // Dividing by the frame count, not by one less, makes frame 150 equal to frame 0. The last
        // frame, 149, stops one step short, at 357.6 degrees, so no picture is shown twice when
        // the clip repeats.
        const double turn = 2.0 * M_PI * double(index) / double(frames);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(18, 10, 38));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Overlapping lights add their colours and do not cover one another.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        struct Light {
            QColor colour;
            double radius;  // of the orbit, in heights
            double size;    // of the light, in heights
            // Must be a whole number or the loop jumps; a negative value circles the other way.
            int turns;      // over the clip
            double phase;
        };
        const Light lights[] = {
            {QColor(120, 60, 220), 0.28, 0.55, 1, 0.0},
            {QColor(30, 120, 200), 0.34, 0.50, -1, 2.1},
            {QColor(210, 70, 150), 0.22, 0.45, 2, 4.2},
        };
        const QPointF centre(width / 2.0, height / 2.0);
        for (const Light& light : lights) {
            const double angle = light.turns * turn + light.phase;
            // The orbit is 1.6 times as wide as it is high: radius 0.28 at height 540 gives about
            // 242 by 151 pixels.
            const QPointF at = centre + QPointF(std::cos(angle) * light.radius * height * 1.6,
                                                std::sin(angle) * light.radius * height);
            QRadialGradient glow(at, light.size * height);
            QColor inner = light.colour;
            inner.setAlpha(170);
            QColor outer = light.colour;
            // The glow reaches full transparency at the rim of the ellipse drawn below, so no edge
            // shows.
            outer.setAlpha(0);
            glow.setColorAt(0, inner);
            glow.setColorAt(1, outer);
            painter.setBrush(glow);
            painter.drawEllipse(at, light.size * height, light.size * height);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // One breath per clip, in 0…1: the ring's radius moves between 86.4 and 97.2 pixels and
        // its alpha between 120 and 220.
        const double breath = 0.5 + 0.5 * std::sin(turn);
        const double ring = height * (0.16 + 0.02 * breath);
        QPen pen(QColor(255, 255, 255, int(120 + 100 * breath)));
        pen.setWidthF(3.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, ring, ring);
        painter.end();
        return image;
    };
    return clip;
}

// The explore screen's banner: ribbons of light in cyan, violet and magenta
// waving over a dark violet ground, with drifting sparks. Every motion turns
// a whole number of times over the clip, so it loops without a jump.
Clip exploreBanner()
{
    Clip clip;
    clip.name = QStringLiteral("___orvine_fx3_1.mp4");
    clip.width = 960;
    clip.height = 336;
    clip.framesPerSecond = 25;
    clip.frameCount = 4 * 25;
    clip.keyFrameInterval = 25;
    const int width = clip.width;
    const int height = clip.height;
    const int frames = clip.frameCount;
    clip.paint = [width, height, frames](int index) {
        const double turn = 2.0 * M_PI * double(index) / double(frames);
        QImage image(width, height, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(0, 0, width, height);
        ground.setColorAt(0.0, QColor(18, 8, 40));
        ground.setColorAt(1.0, QColor(6, 14, 36));
        p.fillRect(image.rect(), ground);

        const QColor colours[] = {QColor(70, 220, 255), QColor(150, 120, 255), QColor(240, 90, 220),
                                  QColor(90, 255, 190)};
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int ribbon = 0; ribbon < 4; ++ribbon) {
            const double base = height * (0.3 + 0.14 * ribbon);
            const double amplitude = height * (0.12 + 0.03 * ribbon);
            // Half waves are fine here because they lie across the picture. For a clean loop only
            // the multiples of `turn` need to be whole.
            const double waves = 1.0 + 0.5 * ribbon;
            const double speed = ribbon % 2 ? -1.0 : 1.0;
            QPainterPath path;
            // The step of 8 divides the width of 960, so the path ends exactly on the right edge.
            for (int x = 0; x <= width; x += 8) {
                const double u = double(x) / double(width);
                const double y = base + amplitude * std::sin(2.0 * M_PI * waves * u + speed * turn + ribbon) +
                                 0.3 * amplitude * std::sin(2.0 * M_PI * 3.0 * u - 2.0 * turn);
                if (x == 0)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
            }
            QColor colour = colours[ribbon];
            // Four strokes along one path, from wide and faint to thin and bright: widths 28, 20,
            // 12, 4 with alphas 30, 50, 70, 200. Added together they look like a glowing core.
            for (int layer = 0; layer < 4; ++layer) {
                colour.setAlpha(layer == 3 ? 200 : 30 + 20 * layer);
                p.setPen(QPen(colour, 28.0 - 8.0 * layer, Qt::SolidLine, Qt::RoundCap));
                p.drawPath(path);
            }
        }
        // Sparks drift to the right and come back round.
        for (int spark = 0; spark < 40; ++spark) {
            // A hash of the spark's number fixes its starting place, so it stays the same spark
            // from frame to frame.
            quint32 h = quint32(spark) * 2654435761u;
            h ^= h >> 15;
            const double x0 = double(h % quint32(width));
            const double y = double((h >> 8) % quint32(height));
            // One or two full widths per clip bring a spark back to x0 at the end. With x0 = 500
            // and one lap, frame 50 gives 980, which wraps to 20.
            const int laps = 1 + spark % 2;
            const double x = std::fmod(x0 + laps * width * double(index) / double(frames), double(width));
            const double glow = 0.5 + 0.5 * std::sin(turn * (1 + spark % 3) + spark);
            QRadialGradient g(QPointF(x, y), 6.0);
            g.setColorAt(0.0, QColor(255, 255, 255, int(200 * glow)));
            g.setColorAt(1.0, QColor(255, 255, 255, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), 6.0, 6.0);
        }
        p.end();
        return image;
    };
    return clip;
}

} // namespace

// Builds the cloud fields straight away, but pictures are painted later, when a clip's painter is
// called.
QList<Clip> allClips()
{
    return QList<Clip>{driftingClouds(), introductionLoop(), exploreBanner()} + demoClips();
}

// Paints and encodes one picture at a time, in order, so a long clip is never held in memory
// whole. `paint` must be set if there are frames. An early return skips finish() and may leave an
// incomplete file at `path`, which the caller has to remove.
QString writeClip(const Clip& clip, const QString& path)
{
    ClipEncoder encoder;
    if (!encoder.open(path, clip.width, clip.height, clip.framesPerSecond, clip.keyFrameInterval))
        return encoder.errorString();
    for (int i = 0; i < clip.frameCount; ++i)
        if (!encoder.addFrame(clip.paint(i)))
            return encoder.errorString();
    if (!encoder.finish())
        return encoder.errorString();
    return {};
}

} // namespace clips
