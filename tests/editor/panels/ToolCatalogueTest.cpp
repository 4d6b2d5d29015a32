// The tool catalogue: raw values, titles through the shipped strings table,
// generated icons for every tool, and the icon record's images and equality.
#include "editor/panels/FilterToolType.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/StringsTable.h"
#include "widgets/controls/Icon.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The localization table outlives a test, so it is emptied after each one; the checks that expect
// a title to equal its key depend on that.
class ToolCatalogueTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { platform::ui::setLocalizationTable({}); }
};

TEST_F(ToolCatalogueTest, ConstructionFromRawValueIsExact)
{
    // Taken by position, so the first row also pins the order: index 23, counted from zero, must
    // be reflectionTint.
    const QString case23 = FilterToolType::allCases().at(23).rawValue();
    struct Row {
        const char* label;
        QString raw;
        std::optional<FilterToolType> expected;
    };
    // Lookup neither folds case nor trims, and does not accept titles. Anything but an exact raw
    // value gives an empty optional, not a default tool.
    const Row rows[] = {
        {"raw value of case 23", case23, FilterToolType::reflectionTint},
        {"upper-case first letter", "ReflectionTint", std::nullopt},
        {"empty", "", std::nullopt},
        {"a title, not a raw value", "RESET", std::nullopt},
        {"trailing space", "reset ", std::nullopt},
        {"last case", "reset", FilterToolType::reset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(FilterToolType::fromRawValue(row.raw), row.expected);
    }
}

TEST_F(ToolCatalogueTest, RawValuesAreDistinctAndRoundTripInOrder)
{
    const QList<FilterToolType> all = FilterToolType::allCases();
    // Adding a tool means changing this count, the set sizes below and, if it brings a new icon,
    // the 39 in EveryToolIconIsAGeneratedGlyph.
    ASSERT_EQ(all.size(), 46);
    QSet<QString> raw;
    QSet<size_t> hashes;
    for (int i = 0; i < all.size(); ++i) {
        const FilterToolType tool = all.at(i);
        // The numeric value is the position in allCases, 0 to 45, so inserting a case in the
        // middle shifts all those after it.
        EXPECT_EQ(int(tool.value()), i);
        raw.insert(tool.rawValue());
        hashes.insert(qHash(tool));
        EXPECT_EQ(FilterToolType::fromRawValue(tool.rawValue()), tool) << qPrintable(tool.rawValue());
    }
    EXPECT_EQ(raw.size(), 46);
    // Distinct raw values do not guarantee distinct hashes, so a new name could in principle
    // collide here and still work in a hash table.
    EXPECT_EQ(hashes.size(), 46u);

    // Same title, different tools.
    const FilterToolType water = FilterToolType::reflectionTemperature, image = FilterToolType::temperature;
    // A title cannot identify a tool: two tools may show the same one, while equality and hash
    // tell them apart.
    EXPECT_EQ(water.title(), image.title());
    EXPECT_FALSE(water == image);
    EXPECT_NE(qHash(water), qHash(image));
    // The hash is that of the raw value's text, so it does not depend on the case's position.
    EXPECT_EQ(qHash(water), qHash(QStringLiteral("reflectionTemperature")));

    // Icon names are not built from raw values: reset, reflectionHorizon and rgbSplit each map to
    // a name spelled differently. The enumerator is wrapped in a FilterToolType first because a
    // bare enumerator has no methods.
    EXPECT_EQ(FilterToolType(FilterToolType::reset).iconName(), "icon-elementReset");
    EXPECT_EQ(FilterToolType(FilterToolType::reflectionHorizon).iconName(), "icon-water");
    EXPECT_EQ(FilterToolType(FilterToolType::rgbSplit).iconName(), "icon-rgbsplit");
}

TEST_F(ToolCatalogueTest, TitlesComeFromTheShippedTableOrFallBackToTheirKey)
{
    // Without a table every title is its key.
    EXPECT_EQ(FilterToolType(FilterToolType::color).title(), "Hue");
    EXPECT_EQ(FilterToolType(FilterToolType::reflectionShiftY).title(), "ShiftY");

    // Loading replaces the empty table. The checks after it mean nothing if it fails, so the test
    // stops there.
    ASSERT_TRUE(platform::ui::loadLocalizationTable(platform::Resources::shared()));
    // An entry whose text differs from its key, and one that has no entry.
    EXPECT_EQ(FilterToolType(FilterToolType::reflectionShiftY).title(), "Shift Y");
    EXPECT_EQ(FilterToolType(FilterToolType::shadowBlur).title(), "Sh. Blur");
    EXPECT_EQ(platform::ui::localizedString("no such key"), "no such key");

    // The title is looked up on every call.
    platform::ui::setLocalizationTable({{"Hue", "Colour"}});
    EXPECT_EQ(FilterToolType(FilterToolType::color).title(), "Colour");
    // Setting a table replaces the old one whole and does not merge: the shipped "Shift Y" is gone
    // and the key shows again.
    EXPECT_EQ(FilterToolType(FilterToolType::reflectionShiftY).title(), "ShiftY");
}

TEST_F(ToolCatalogueTest, EveryToolIconIsAGeneratedGlyph)
{
    QSet<QString> names;
    for (const FilterToolType tool : FilterToolType::allCases()) {
        SCOPED_TRACE(qPrintable(tool.rawValue()));
        names.insert(tool.iconName());
        const QImage icon = platform::Resources::shared().image(tool.iconName());
        // Stops the test on a missing icon, because the size and pixel checks below need a real
        // image.
        ASSERT_FALSE(icon.isNull()) << qPrintable(tool.iconName());
        EXPECT_EQ(icon.size(), QSize(56, 56));
        // A white glyph on transparency: some ink, corners clear, no colour.
        int ink = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Only pixels more than half opaque count as ink and must be near white; the soft
                // edges of a stroke are left out.
                if (c.alpha() > 128) {
                    ++ink;
                    EXPECT_GE(std::min({c.red(), c.green(), c.blue()}), 250) << x << "," << y;
                }
            }
        EXPECT_GT(ink, 40);
        // The upper limit is 56 × 56 / 2 = 1568 pixels, so a glyph must cover less than half its
        // square; a filled background would fail.
        EXPECT_LT(ink, 56 * 56 / 2);
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    }
    // 46 tools share 39 names, so seven of them reuse an icon already named by another tool.
    EXPECT_EQ(names.size(), 39);
    // The shared icons are one image each, drawn once.
    EXPECT_EQ(FilterToolType(FilterToolType::blur).iconName(), FilterToolType(FilterToolType::edgeBlur).iconName());
    // Distinct names have distinct glyphs.
    QSet<QByteArray> pictures;
    for (const QString& name : names) {
        const QImage icon = platform::Resources::shared().image(name);
        // This QByteArray constructor copies the bytes, so the set stays valid after the image
        // goes out of scope.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes()));
    }
    // As many pictures as names: two names drawing the same glyph would merge into one entry and
    // lower the count.
    EXPECT_EQ(pictures.size(), 39);
}

TEST_F(ToolCatalogueTest, PanelPicturesAreGenerated)
{
    // These names carry the .png suffix while the tool icon names do not; the resources must
    // resolve both forms.
    for (const char* name : {"iconBackground.png", "elementBackground.png", "playIcon.png", "showToolsIcon.png",
                             "icon-lensBlur.png"}) {
        SCOPED_TRACE(name);
        const QImage image = platform::Resources::shared().image(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 40);
    }
    // The tile placeholders are quiet and dark.
    const QImage tile = platform::Resources::shared().image("iconBackground.png");
    EXPECT_LT(qGray(tile.pixel(2, 2)), 60);
    // Full opacity matters as much as darkness: a see-through tile would let whatever lies behind
    // it show.
    EXPECT_EQ(tile.pixelColor(2, 2).alpha(), 255);
}

TEST_F(ToolCatalogueTest, IconImagesByCase)
{
    const QImage asset = platform::Resources::shared().image("icon-exposure");
    ASSERT_FALSE(asset.isNull());

    // A named asset without its "-highlighted" twin.
    const Icon named{Icon::Named{"icon-exposure"}};
    ASSERT_TRUE(named.image().has_value());
    // The same cache key means the icon hands out the shared resource image, not a second decoded
    // copy.
    EXPECT_EQ(named.image()->cacheKey(), asset.cacheKey());
    // A missing twin gives an empty optional and not the normal image, so a caller has to handle
    // that case itself.
    EXPECT_FALSE(named.highlightedImage().has_value());
    EXPECT_FALSE(Icon{Icon::Named{"icon-no-such-asset"}}.image().has_value());

    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::red);
    QImage b(4, 4, QImage::Format_ARGB32);
    b.fill(Qt::blue);
    const Icon single{Icon::Image{a}};
    // QImage shares its pixels on copy, so the key survives being stored in the icon. Painting on
    // `a` before this check would change its key and break the comparison.
    EXPECT_EQ(single.image()->cacheKey(), a.cacheKey());
    EXPECT_FALSE(single.highlightedImage().has_value());

    const Icon pair{Icon::Images{a, b}};
    EXPECT_EQ(pair.image()->cacheKey(), a.cacheKey());
    EXPECT_EQ(pair.highlightedImage()->cacheKey(), b.cacheKey());
}

TEST_F(ToolCatalogueTest, NamedIconFindsItsHighlightedTwin)
{
    QTemporaryDir dir;
    QImage pic(8, 8, QImage::Format_ARGB32);
    pic.fill(Qt::white);
    ASSERT_TRUE(pic.save(dir.filePath("icon-star.png")));
    // The two files differ only in colour, so the pixel checks below can tell which one was
    // loaded.
    pic.fill(Qt::yellow);
    ASSERT_TRUE(pic.save(dir.filePath("icon-star-highlighted.png")));
    const QByteArray previous = qgetenv("VISTALOOM_RESOURCES");
    // Set before the scoped services exist, so that their resources look in the temporary folder,
    // and restored once they are gone.
    qputenv("VISTALOOM_RESOURCES", dir.path().toLocal8Bit());
    {
        testing_support::ScopedServices own;
        const Icon icon{Icon::Named{"icon-star"}};
        ASSERT_TRUE(icon.highlightedImage().has_value());
        // PNG is lossless, so the colour can be compared exactly.
        EXPECT_EQ(icon.highlightedImage()->pixelColor(0, 0), QColor(Qt::yellow));
        EXPECT_EQ(icon.image()->pixelColor(0, 0), QColor(Qt::white));
    }
    qputenv("VISTALOOM_RESOURCES", previous);
}

TEST_F(ToolCatalogueTest, IconEquality)
{
    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::red);
    const QImage sameObject = a;      // shares the image
    // copy() makes a new image with its own cache key, so it stands for an equal picture that is
    // not the same object.
    const QImage equalPixels = a.copy(); // a different image with the same pixels
    QImage b(4, 4, QImage::Format_ARGB32);
    b.fill(Qt::blue);

    struct Row {
        const char* label;
        Icon left;
        Icon right;
        bool equal;
    };
    // Names compare as text, case included, and images by identity, not by pixels. The kind counts
    // too: a name never equals the image it leads to, and a single image never equals a pair, even
    // a pair made of that image twice.
    const Row rows[] = {
        {"same name", Icon::Named{"icon-tint"}, Icon::Named{"icon-tint"}, true},
        {"other name", Icon::Named{"icon-tint"}, Icon::Named{"icon-Tint"}, false},
        {"same image object", Icon::Image{a}, Icon::Image{sameObject}, true},
        {"equal pixels, other image", Icon::Image{a}, Icon::Image{equalPixels}, false},
        {"named vs image of that asset", Icon::Named{"icon-exposure"},
         Icon::Image{platform::Resources::shared().image("icon-exposure")}, false},
        {"pairs alike", Icon::Images{a, b}, Icon::Images{sameObject, b}, true},
        {"pairs with other highlighted", Icon::Images{a, b}, Icon::Images{a, equalPixels}, false},
        {"image vs pair", Icon::Image{a}, Icon::Images{a, a}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.left == row.right, row.equal);
        // Checked both ways round, so a comparison that looks only at the left side's kind would
        // show up.
        EXPECT_EQ(row.right == row.left, row.equal);
    }
}

} // namespace
