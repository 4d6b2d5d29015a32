// Symbol icons: every name the program uses draws its own glyph, at the
// requested size, in the requested colour; unknown names draw the fallback.
#include "platform/ui/SystemSymbol.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The names the program's screens ask for.
const QStringList kUsedSymbols = {
    "checkmark", "checkmark.circle", "checkmark.circle.fill", "xmark", "xmark.circle",
    "xmark.circle.fill", "plus", "plus.circle", "minus", "doc", "doc.on.doc", "trash", "trash.fill",
    "square.and.arrow.up", "square.and.arrow.down", "square.and.pencil", "photo", "photo.badge.plus",
    "photo.on.rectangle", "photo.on.rectangle.angled", "film", "infinity", "square.grid.3x3",
    "square.grid.3x3.fill", "square.grid.2x2", "gearshape", "folder", "folder.badge.gearshape", "eye",
    "eye.slash", "chevron.left", "chevron.right", "chevron.up", "chevron.down",
    "arrow.counterclockwise", "arrow.clockwise", "arrow.uturn.backward", "arrow.uturn.forward",
    "arrow.2.squarepath", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left",
    "arrowtriangle.left.circle", "arrowtriangle.right.circle", "triangle", "triangle.circle", "square",
    "rectangle", "rectangle.portrait", "wand.and.stars", "wand.and.rays", "sparkles",
    "circle.hexagonpath", "quote.bubble", "speaker.plus.fill", "magnifyingglass", "star", "star.fill",
    "heart", "heart.fill", "pin.fill", "pin.slash.fill", "plus.square.on.square", "chart.bar.xaxis",
    "play.fill", "pause.fill", "ellipsis", "info.circle", "exclamationmark.triangle",
};

// The tests draw symbols into images and judge them by their pixels, so no reference pictures are
// needed. Most checks go through measure(), which turns an image into an inked fraction and counts
// of matching and stray colours; others read single pixels or compare whole images. The list of
// used names feeds the checks on drawing, distinctness and the known list. This tint has three
// clearly different channels, so a swapped or lost channel shows up as a stray colour.
const QColor kTint(220, 40, 90);

struct Coverage {
    double inked = 0;        // fraction of pixels with any alpha
    int opaqueMatches = 0;   // fully opaque pixels of exactly the tint
    int offColour = 0;       // clearly visible pixels whose colour is not the tint
};

// Looks at each pixel once and skips the fully transparent ones. The image must not be empty,
// because the fraction divides by its pixel count.
Coverage measure(const QImage& image, const QColor& tint)
{
    Coverage c;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);  // unpremultiplied
            if (px.alpha() == 0)
                continue;
            ++inked;
            if (px.alpha() == 255 && px.rgb() == tint.rgb())
                ++c.opaqueMatches;
            // Premultiplied storage loses colour precision as alpha falls. At alpha 128 one stored
            // step is worth about 255 / 128, or 2, in the restored channel, so a difference of up
            // to 3 is rounding. Fainter pixels would be further off and are left out.
            if (px.alpha() >= 128
                && (std::abs(px.red() - tint.red()) > 3 || std::abs(px.green() - tint.green()) > 3
                    || std::abs(px.blue() - tint.blue()) > 3))
                ++c.offColour;
        }
    }
    c.inked = double(inked) / (image.width() * image.height());
    return c;
}

} // namespace

TEST(SystemSymbol, EveryUsedSymbolDrawsItsOwnGlyphInTheTint)
{
    // Drawn at 48 pixels, so it can only be compared with the 48-pixel glyphs: images of different
    // sizes are unequal whatever they show.
    const QImage fallback = systemSymbolImage("no.such.symbol", 48, kTint);
    for (const QString& name : kUsedSymbols) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(isKnownSystemSymbol(name));
        for (int size : {16, 48}) {
            const QImage image = systemSymbolImage(name, size, kTint);
            ASSERT_EQ(image.size(), QSize(size, size));
            const Coverage c = measure(image, kTint);
            // The bounds catch blank and solidly filled images. At 16 pixels square there are 256
            // pixels, so at least 4 and at most 230 may carry ink; at 48 the limits are 35 and
            // 2073 of 2304.
            EXPECT_GT(c.inked, 0.015) << "size " << size;
            EXPECT_LT(c.inked, 0.9) << "size " << size;
            EXPECT_EQ(c.offColour, 0) << "size " << size;
            // At 16 pixels a thin stroke may not cover any pixel completely, so full opacity is
            // asked for only at the larger size.
            if (size == 48) {
                EXPECT_GT(c.opaqueMatches, 0);
                EXPECT_NE(image, fallback);
            }
        }
    }
}

TEST(SystemSymbol, GlyphsAreDistinct)
{
    QHash<QByteArray, QString> seen;
    for (const QString& name : kUsedSymbols) {
        const QImage image = systemSymbolImage(name, 32, Qt::white);
        // The constructor copies the pixels, so the key stays valid after the image is gone. Size
        // and colour are the same for every name, which leaves the shape as the only difference.
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        EXPECT_FALSE(seen.contains(bytes)) << name.toStdString() << " draws like " << seen.value(bytes).toStdString();
        seen.insert(bytes, name);
    }
}

TEST(SystemSymbol, UnknownNamesDrawTheFallback)
{
    EXPECT_FALSE(isKnownSystemSymbol("no.such.symbol"));
    EXPECT_FALSE(isKnownSystemSymbol(""));
    EXPECT_FALSE(isKnownSystemSymbol("checkmark.fill")) << "a stroke glyph has no filled form";
    // A known suffix does not make an unknown base name known.
    EXPECT_FALSE(isKnownSystemSymbol("nothing.circle"));

    const QImage a = systemSymbolImage("no.such.symbol", 40, kTint);
    const QImage b = systemSymbolImage("", 40, kTint);
    ASSERT_EQ(a.size(), QSize(40, 40));
    // Unknown and empty names share one fallback, which still follows the requested size and tint.
    EXPECT_EQ(a, b);
    EXPECT_GT(measure(a, kTint).inked, 0.03);
    EXPECT_EQ(measure(a, kTint).offColour, 0);

    // A size of zero or less gives a null image even for a known name.
    EXPECT_TRUE(systemSymbolImage("xmark", 0, kTint).isNull());
    EXPECT_TRUE(systemSymbolImage("xmark", -5, kTint).isNull());
}

TEST(SystemSymbol, CircleFormsRingOrCutOutTheGlyph)
{
    // The two forms are opposites at the same pixels: the centre has alpha 255 in the ring form
    // and 0 in the disc, while the point between ring and cross goes from 0 to 255. White on
    // transparent lets alpha alone decide.
    const int s = 48;
    const QImage ring = systemSymbolImage("xmark.circle", s, Qt::white);
    const QImage disc = systemSymbolImage("xmark.circle.fill", s, Qt::white);
    const QPoint centre(s / 2, s / 2);
    const QPoint onRing(s / 2, 5);          // on the ring, above the glyph
    const QPoint insideDisc(s / 2, 10);     // between ring and cross

    EXPECT_EQ(qAlpha(ring.pixel(centre)), 255) << "the cross is drawn";
    EXPECT_EQ(qAlpha(ring.pixel(onRing)), 255);
    EXPECT_EQ(qAlpha(ring.pixel(insideDisc)), 0);

    EXPECT_EQ(qAlpha(disc.pixel(centre)), 0) << "the cross is cut out of the disc";
    EXPECT_EQ(qAlpha(disc.pixel(insideDisc)), 255);
}

TEST(SystemSymbol, ColourAlphaAndWeight)
{
    // The glyph has overlapping parts. Painted one over the other at alpha 128, they would reach
    // about 128 + 128 × 127 / 255, or 192, where they cross, so a maximum near 128 shows that the
    // alpha is applied once to the whole shape.
    const QImage half = systemSymbolImage("doc.on.doc", 48, QColor(0, 0, 255, 128));
    int maxAlpha = 0;
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(half.pixel(x, y)));
    EXPECT_NEAR(maxAlpha, 128, 1) << "overlapping parts do not add up";

    const double thin = measure(systemSymbolImage("xmark", 48, kTint, SymbolWeight::thin), kTint).inked;
    const double bold = measure(systemSymbolImage("xmark", 48, kTint, SymbolWeight::bold), kTint).inked;
    // The inked fraction counts faint edge pixels too, so it grows a little less than the stroke
    // width does.
    EXPECT_GT(bold, thin * 1.8);
}

TEST(SystemSymbol, PixmapsAndIconsHonourSizeRatioAndMode)
{
    // A size of 24 at ratio 2 means 48 real pixels.
    const QPixmap pixmap = systemSymbolPixmap("checkmark.circle", 24, kTint, SymbolWeight::thin, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    // The pixmap must match an image drawn at 48, not one drawn at 24 and enlarged. The conversion
    // is needed because images of different formats do not compare equal.
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              systemSymbolImage("checkmark.circle", 48, kTint, SymbolWeight::thin));

    const QIcon icon = systemSymbol("doc.on.doc", kTint);
    ASSERT_FALSE(icon.isNull());
    // The icon has to fill each requested size exactly, small or large.
    for (int size : {18, 30, 64}) {
        const QImage normal = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(normal.size(), QSize(size, size));
        const Coverage c = measure(normal, kTint);
        EXPECT_GT(c.inked, 0.03);
        EXPECT_EQ(c.offColour, 0);
    }
    const QImage disabled = icon.pixmap(QSize(30, 30), QIcon::Disabled).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(disabled.pixel(x, y)));
    // The disabled form is dimmed to less than half opacity but must stay visible.
    EXPECT_GT(maxAlpha, 0);
    EXPECT_LT(maxAlpha, 128);
}

TEST(SystemSymbol, KnownListHoldsOnlyDrawableNames)
{
    const QStringList names = knownSystemSymbols();
    // The list may hold more names than the screens use, but not fewer.
    EXPECT_GE(names.size(), kUsedSymbols.size());
    for (const QString& name : names)
        EXPECT_TRUE(isKnownSystemSymbol(name)) << name.toStdString();
    for (const QString& name : kUsedSymbols)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}
