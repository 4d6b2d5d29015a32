/*
 * Draws, alters and describes pictures as functions of their arguments, with no state between
 * calls except constant tables. Where a text steers the result, digest() hashes it and single
 * bytes of the hash pick the colours, circles, hue turn or wording, so reading a different byte
 * changes existing output. filledIn() builds on generatedPicture(), while described() goes the
 * other way, from pixels to colour names. readSentPicture() turns raw bytes into an image and
 * answers a null image for whatever it refuses, so its callers must test for that.
 */
#include "FakePictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <array>
#include <cmath>

namespace fake_backend {

namespace {

// The variant is hashed along with the text, so one prompt can give several unrelated pictures.
// The result is 32 bytes long, which bounds the fixed byte positions used in generatedPicture().
QByteArray digest(const QString& text, int variant)
{
    return QCryptographicHash::hash(text.toUtf8() + '#' + QByteArray::number(variant), QCryptographicHash::Sha256);
}

// Takes three bytes from position index * 3, wrapping at the end of the hash. Saturation stays
// within 120 to 239 and value within 140 to 249, so no colour comes out grey or nearly black.
QColor colourAt(const QByteArray& hash, int index)
{
    // The cast matters because char may be signed: a negative byte would give an invalid hue.
    const auto byte = [&](int i) { return quint8(hash.at((index * 3 + i) % hash.size())); };
    return QColor::fromHsv(byte(0) * 359 / 255, 120 + byte(1) % 120, 140 + byte(2) % 110);
}

QString firstWords(const QString& prompt, int count)
{
    const QStringList words = prompt.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.mid(0, count).join(QLatin1Char(' '));
}

struct Named {
    const char* name;
    QColor colour;
};

// Picks the table entry with the smallest squared RGB distance. The comparison is strict, so on a
// tie the earlier entry wins.
QString nearestName(const QColor& c)
{
    static const std::array<Named, 10> names{{{"black", QColor(0, 0, 0)},
                                              {"white", QColor(255, 255, 255)},
                                              {"grey", QColor(128, 128, 128)},
                                              {"red", QColor(200, 30, 30)},
                                              {"orange", QColor(240, 140, 20)},
                                              {"yellow", QColor(240, 220, 40)},
                                              {"green", QColor(40, 160, 60)},
                                              {"blue", QColor(40, 80, 200)},
                                              {"purple", QColor(130, 50, 170)},
                                              {"brown", QColor(120, 80, 40)}}};
    const Named* best = &names[0];
    double bestDistance = 1e18;
    for (const Named& n : names) {
        const double dr = c.red() - n.colour.red(), dg = c.green() - n.colour.green(), db = c.blue() - n.colour.blue();
        const double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = &n;
        }
    }
    return QString::fromLatin1(best->name);
}

} // namespace

QSize sizeForAspect(const QString& ratio)
{
    if (ratio == QLatin1String("16:9"))
        return {1024, 576};
    if (ratio == QLatin1String("9:16"))
        return {576, 1024};
    if (ratio == QLatin1String("4:3"))
        return {1024, 768};
    if (ratio == QLatin1String("3:4"))
        return {768, 1024};
    return {1024, 1024};
}

// The format is detected from the content, and the size is read before any pixels are decoded. A
// side of 4096 passes and 4097 does not; a picture whose size cannot be told beforehand is refused
// too.
QImage readSentPicture(const QByteArray& bytes)
{
    static const QByteArrayList formats = {"png", "jpeg", "webp", "gif", "bmp", "tiff"};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    if (!formats.contains(reader.format()))
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > sentPictureSide || size.height() > sentPictureSide)
        return {};
    // Applies the stored orientation while reading. A quarter turn swaps the sides, which cannot
    // break the limit checked above because it is the same for both.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage generatedPicture(const QString& prompt, QSize size, int variant)
{
    const QByteArray hash = digest(prompt, variant);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, colourAt(hash, 0));
    background.setColorAt(1, colourAt(hash, 1));
    // A new QImage holds uninitialised pixels; this opaque fill covers them all, which keeps the
    // output repeatable.
    p.fillRect(image.rect(), background);
    for (int i = 0; i < 5; ++i) {
        const int x = quint8(hash.at(6 + i)) * size.width() / 255;
        const int y = quint8(hash.at(12 + i)) * size.height() / 255;
        // The radius is 10% to about 39% of the shorter side: at 1024x576 it runs from 57 to 227
        // pixels.
        const int r = (20 + quint8(hash.at(18 + i)) % 60) * std::min(size.width(), size.height()) / 200;
        QColor c = colourAt(hash, 2 + i);
        c.setAlpha(170);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPoint(x, y), r, r);
    }
    const QString words = firstWords(prompt, 4);
    if (!words.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(8, std::min(size.width(), size.height()) / 12));
        font.setBold(true);
        p.setFont(font);
        const QRect band(0, size.height() * 3 / 4, size.width(), size.height() / 4);
        p.fillRect(band, QColor(0, 0, 0, 110));
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter | Qt::TextWordWrap, words);
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage remixed(const QImage& input, const QString& prompt)
{
    // The turn lies between 60 and 299 degrees, so a hue ends at least 60 degrees from where it
    // began in either direction.
    const int turn = 60 + quint8(digest(prompt, 0).at(0)) % 240;
    QImage out = input.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // ARGB32 lets a row be read as QRgb values. scanLine() detaches shared data, so the
        // caller's image stays unchanged.
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QColor c = QColor::fromRgba(row[x]);
            int h, s, v, a;
            c.getHsv(&h, &s, &v, &a);
            // Qt reports hue -1 for colours without one, which must not enter the sum below.
            if (h < 0)  // grey: give it a tint so the change shows
                c = QColor::fromHsv(turn % 360, 80, v, a);
            else
                c = QColor::fromHsv((h + turn) % 360, s, v, a);
            row[x] = c.rgba();
        }
    }
    return out;
}

QImage filledIn(const QImage& input, const QString& prompt)
{
    QImage out = generatedPicture(prompt, input.size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // The input is laid over an opaque picture of equal size: its opaque pixels hide the drawing,
    // half-transparent ones mix with it and clear ones show it whole.
    p.drawImage(0, 0, input.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    p.end();
    return out.convertToFormat(QImage::Format_RGB32);
}

QImage upscaled(const QImage& input)
{
    return input.scaled(input.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString described(const QImage& input)
{
    // Counts coarse colour names over a sample grid.
    QHash<QString, int> counts;
    const QImage rgb = input.convertToFormat(QImage::Format_ARGB32);
    // At least one pixel per step, or the loops would never advance on sides below 32. A width of
    // 100 gives step 3 and 34 columns.
    const int stepX = std::max(1, rgb.width() / 32), stepY = std::max(1, rgb.height() / 32);
    for (int y = 0; y < rgb.height(); y += stepY)
        for (int x = 0; x < rgb.width(); x += stepX)
            ++counts[nearestName(rgb.pixelColor(x, y))];
    QStringList names = counts.keys();
    // Most frequent first, then by name. QHash has no stable key order, so without the second rule
    // equal counts could change the sentence between runs.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return counts.value(a) != counts.value(b) ? counts.value(a) > counts.value(b) : a < b;
    });
    QString text = QStringLiteral("A %1 by %2 picture in mostly %3").arg(input.width()).arg(input.height()).arg(names.value(0));
    if (names.size() > 1)
        text += QStringLiteral(" and %1").arg(names.at(1));
    return text + QLatin1Char('.');
}

QString extendedPrompt(const QString& idea)
{
    static const char* const lights[] = {"soft golden light", "cool morning haze", "dramatic rim light",
                                         "overcast diffuse light"};
    static const char* const styles[] = {"35mm photograph", "oil painting", "watercolour illustration",
                                         "cinematic still"};
    const QByteArray hash = digest(idea, 0);
    // One arg() call fills all three places at once, so a "%3" typed in the idea stays as it is;
    // chained calls would replace it.
    return QStringLiteral("A highly detailed %1 of %2, %3, rich colours, sharp focus")
        .arg(QLatin1String(styles[quint8(hash.at(0)) % 4]), idea.simplified(),
             QLatin1String(lights[quint8(hash.at(1)) % 4]));
}

} // namespace fake_backend
