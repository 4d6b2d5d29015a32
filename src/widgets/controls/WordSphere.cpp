/*
 * Paints a prompt's words as a turning cloud. Showing the widget splits the prompt and gives each
 * word a random point, then starts the timeline; each tick stores the time and asks for a repaint.
 * The repaint passes that time to frameAt(), which computes place, size, colour and blur for each
 * word without changing any state. paintFrame() then fetches a cached coverage mask per word,
 * tints it in a shared scratch buffer and draws it. The mask cache and the scratch buffer affect
 * only speed, so a frame depends on the time, the dots and the look fields.
 */
#include "widgets/controls/WordSphere.h"

#include "common/SharedConstants.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace waiting_cloud;

namespace {

constexpr int wordLimit = 200;
constexpr int emptyPromptCount = 150;
// The sprite cache is dropped whole when it grows past this many entries.
constexpr int spriteCacheLimit = 4096;

// The platform's purple in its dark-appearance form, next to the indigo.
QColor purpleColor() { return QColor::fromRgb(191, 90, 242); }

bool onTablet() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad; }

// A separable Gaussian of standard deviation `sigma` over an 8-bit mask.
void blurMask(std::vector<float>& mask, int width, int height, double sigma)
{
    // The kernel stops at three deviations, beyond which a Gaussian adds almost nothing. For sigma
    // 2 that is a reach of 6 and 13 weights, so the two passes read 26 samples per pixel where a
    // square kernel would read 169. Sigma must be above zero, as it is a divisor here; sprite()
    // skips the blur otherwise.
    const int reach = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (int k = -reach; k <= reach; ++k) {
        kernel[size_t(k + reach)] = float(std::exp(-0.5 * k * k / (sigma * sigma)));
        sum += kernel[size_t(k + reach)];
    }
    for (float& w : kernel)
        w /= sum;
    std::vector<float> pass(mask.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int k = -reach; k <= reach; ++k) {
                // Samples outside the mask count as zero and the weights are not rescaled, so ink
                // close to an edge fades out. The margin made in sprite() keeps the glyphs away
                // from the edge.
                const int xx = x + k;
                if (xx >= 0 && xx < width)
                    v += kernel[size_t(k + reach)] * mask[size_t(y * width + xx)];
            }
            pass[size_t(y * width + x)] = v;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int k = -reach; k <= reach; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < height)
                    v += kernel[size_t(k + reach)] * pass[size_t(yy * width + x)];
            }
            mask[size_t(y * width + x)] = v;
        }
}

} // namespace

// A word drawn once in white at one pixel size and blur, kept as a coverage
// mask: each frame only tints it and copies it into place, because drawing and
// blurring 200 words 33 times a second would not fit in the tick.
struct WordSphere::Sprite {
    int width = 0;
    int height = 0;
    QPointF centre; // where the word's frame centre lies in the sprite
    std::vector<uchar> coverage;
};

// The position takes three draws from `source`, but the identity does not come from it: a seeded
// source repeats the points and not the ids.
WordDot WordDot::random(const QString& text, const RandomSource& source)
{
    const BallPoint p = randomUnitBallPoint(source);
    return {QUuid::createUuid(), p.x, p.y, p.z, text};
}

WordSphere::WordSphere(const QString& prompt, QWidget* parent)
    : QWidget(parent), prompt(prompt), colors{indigoColor(), purpleColor()}, random_(systemRandomSource()),
      timeline_(new PeriodicTimeline(
          tickInterval,
          [this](double time) {
              tickDate_ = time;
              update();
          },
          this))
{
    // paintFrame() fills the whole widget with black first, so Qt need not erase the background
    // before each repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

WordSphere::~WordSphere() = default;

void WordSphere::setClock(Clock clock) { timeline_->setClock(std::move(clock)); }

QStringList WordSphere::wordsOf(const QString& prompt)
{
    QStringList words;
    if (prompt.isEmpty()) {
        // Words go in by pairs, so the loop passes from 148 to 150 entries and stops there.
        while (words.size() <= emptyPromptCount - 1)
            words << QStringLiteral("ORVINE") << QStringLiteral("ART");
        return words;
    }
    // Neighbouring spaces yield empty words, which keep their slot and their dot but are skipped
    // when painting. The list has at least one entry here, so the doubling below ends: 3 words
    // grow to 6, 12 and so on to 192 and 384, and are then cut to 200.
    words = prompt.split(QLatin1Char(' '));
    while (words.size() < wordLimit)
        words += QStringList(words);
    if (words.size() > wordLimit)
        words = words.mid(0, wordLimit);
    return words;
}

void WordSphere::prepareWords()
{
    promptArray = wordsOf(prompt);
    dots.clear();
    dots.reserve(promptArray.size());
    for (const QString& word : std::as_const(promptArray))
        dots.append(WordDot::random(word, random_));
}

QColor WordSphere::mixColor(const QColor& from, const QColor& to, double progress)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() * (1 - progress) + b.redF() * progress),
                            float(a.greenF() * (1 - progress) + b.greenF() * progress),
                            float(a.blueF() * (1 - progress) + b.blueF() * progress), 1.0f);
}

QList<WordSphere::WordView> WordSphere::frameAt(double time, const QSizeF& size) const
{
    QList<WordView> frame;
    const int n = int(dots.size());
    if (n == 0 || colors.isEmpty())
        return frame;
    // The reader sits above 10 points of padding.
    const QPointF c(size.width() / 2, std::max(0.0, size.height() - 10) / 2);
    const double m = morphAmount / 100;
    const double period = fadeDuration + waitDuration;
    // k numbers the colour period and phase is the time within it. With the default 5.5 + 5 s,
    // time 25 gives k = 2 and phase 4; with two colours the wave then runs from colour 0 to colour
    // 1. The double fmod below keeps the index in range for a negative k as well.
    const double k = std::floor(time / period);
    const double phase = time - k * period;
    const qsizetype colourCount = colors.size();
    const qsizetype ci = qsizetype(std::fmod(std::fmod(k, double(colourCount)) + double(colourCount), double(colourCount)));
    const qsizetype ni = (ci + 1) % colourCount;
    // Horizontal reach of the cloud: 320 with no morph, shrinking to `diameter` at full morph. The
    // vertical reach is `diameter` throughout, so the random cloud is a flattened ball and the
    // fully morphed one a true sphere.
    const double e = 320 * (1 - m) + diameter * m;

    struct Point {
        double x, y, z;
    };
    std::vector<Point> points(size_t(n), Point{});
    double minY = 0, maxY = 1;
    for (int i = 0; i < n; ++i) {
        const SpiralPoint g = goldenSpiral(i, n);
        const WordDot& d = dots[i];
        Point& p = points[size_t(i)];
        p.x = e * (std::cos(g.theta) * g.rho * m + d.randomX * (1 - m));
        p.y = diameter * (g.y0 * m + d.randomY * (1 - m));
        p.z = e * (std::sin(g.theta) * g.rho * m + d.randomZ * (1 - m));
        // The first word replaces both starting values, so the range comes from real points only.
        if (i == 0 || p.y < minY)
            minY = p.y;
        if (i == 0 || p.y > maxY)
            maxY = p.y;
    }

    const double angle = -0.4 * time;
    const bool tablet = onTablet();
    const QSizeF frameSize(tablet ? 200 : 100, 20);
    const double fontScale = tablet ? 3.5 : 3.0;
    frame.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Point& p = points[size_t(i)];
        // A word starts to change later the lower it lies. At phase 4 with a fade of 5.5 s the top
        // word is at 4 / 5.5 = 0.73, while the lowest, delayed by the full 5.5 s, is still at 0.
        // Equal heights, as with a single word, would divide by zero and take the new colour at
        // once.
        const double progress =
            maxY == minY ? 1.0 : std::clamp((phase - fadeDuration * (p.y - minY) / (maxY - minY)) / fadeDuration, 0.0, 1.0);
        const Turned r = turn(p.x, p.z, angle);
        const double s = perspectiveFactor(r.z);
        WordView view;
        view.text = dots[i].text;
        view.centre = QPointF(c.x() + s * r.x, c.y() + s * p.y);
        view.frameSize = frameSize;
        view.fontSize = std::max(3 * s, 1.0) * fontScale;
        view.colour = mixColor(colors[ci], colors[ni], progress);
        // Only words behind the axis are blurred, up to 2 at the far rim where the turned depth
        // equals e.
        view.blurRadius = r.z > 0 && e > 0 ? 2 * std::abs(r.z / e) : 0.0;
        frame.append(view);
    }
    return frame;
}

const WordSphere::Sprite& WordSphere::sprite(const QString& text, int pixelSize, int blurQuarters, double frameWidth)
{
    // The text comes last in the key, so a slash inside a word cannot be mistaken for a separator
    // between the numbers.
    const QString key = QString::number(pixelSize) + QLatin1Char('/') + QString::number(blurQuarters) + QLatin1Char('/')
        + QString::number(frameWidth) + QLatin1Char('/') + text;
    if (auto found = sprites_.constFind(key); found != sprites_.constEnd())
        return **found;
    // Clearing here ends the life of sprites handed out earlier, so a caller may use the returned
    // reference only until its next call.
    if (sprites_.size() >= spriteCacheLimit)
        sprites_.clear();

    auto made = std::make_shared<Sprite>();
    const QFont font = platform::ui::fontNamed(QStringLiteral("Courier"), pixelSize);
    const QFontMetricsF metrics(font);
    // A word wider than its frame ends in an ellipsis, as a one-line label does.
    const QString shown = metrics.horizontalAdvance(text) > frameWidth ? metrics.elidedText(text, Qt::ElideRight, frameWidth) : text;
    const double sigma = blurQuarters / 4.0;
    // The margin is wider than the blur's reach, so the soft edge fits: sigma 2 reaches 6 pixels
    // and gets a margin of 8.
    const int margin = int(std::ceil(3 * sigma)) + 2;
    const double textWidth = std::max(1.0, metrics.horizontalAdvance(shown));
    made->width = int(std::ceil(textWidth)) + 2 * margin;
    made->height = int(std::ceil(metrics.height())) + 2 * margin;
    made->centre = QPointF(margin + textWidth / 2, margin + metrics.height() / 2);
    made->coverage.assign(size_t(made->width) * size_t(made->height), 0);
    if (!shown.isEmpty()) {
        QImage glyphs(made->width, made->height, QImage::Format_ARGB32_Premultiplied);
        glyphs.fill(Qt::transparent);
        {
            QPainter p(&glyphs);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPointF(margin, margin + metrics.ascent()), shown);
        }
        std::vector<float> mask(made->coverage.size());
        for (int y = 0; y < made->height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
            for (int x = 0; x < made->width; ++x)
                mask[size_t(y * made->width + x)] = float(qAlpha(row[x]));
        }
        if (blurQuarters > 0)
            blurMask(mask, made->width, made->height, sigma);
        for (size_t i = 0; i < mask.size(); ++i)
            made->coverage[i] = uchar(std::clamp(std::lround(mask[i]), 0L, 255L));
    }
    return **sprites_.insert(key, std::move(made));
}

void WordSphere::paintFrame(QPainter& painter, const QSizeF& size, double time)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
    const QList<WordView> frame = frameAt(time, size);
    for (const WordView& word : frame) {
        if (word.text.isEmpty())
            continue;
        // Rounding the size to whole pixels and the blur to quarter steps lets nearby depths share
        // a sprite. Without it nearly every word would need a new one in each frame.
        const Sprite& s =
            sprite(word.text, std::max(1, int(std::lround(word.fontSize))), int(std::lround(word.blurRadius * 4)), word.frameSize.width());
        // Tint the coverage with the word's colour (premultiplied) and copy it in place.
        scratch_.resize(size_t(s.width) * size_t(s.height));
        const QRgb colour = word.colour.rgb();
        const quint32 r = quint32(qRed(colour)), g = quint32(qGreen(colour)), b = quint32(qBlue(colour));
        // Adding 127 rounds the division to nearest: red 191 at coverage 128 becomes 96. A channel
        // never exceeds its alpha, as the premultiplied format requires.
        for (size_t i = 0; i < scratch_.size(); ++i) {
            const quint32 a = s.coverage[i];
            scratch_[i] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
        }
        // The image borrows the scratch buffer without copying it, so it must be drawn before the
        // next word overwrites the buffer.
        const QImage tinted(reinterpret_cast<const uchar*>(scratch_.data()), s.width, s.height, s.width * 4,
                            QImage::Format_ARGB32_Premultiplied);
        const QPointF topLeft = word.centre - s.centre;
        painter.drawImage(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))), tinted);
    }
}

void WordSphere::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing places the words anew. They are made before the timeline starts, whose
    // immediate first tick requests a repaint with the current time.
    prepareWords();
    timeline_->start();
}

void WordSphere::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timeline_->stop();
}

void WordSphere::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, size(), tickDate_);
}
