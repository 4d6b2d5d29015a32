// The lens-flare textures as the program finds them among its resources:
// every picture the flare table names exists under that exact name, in the
// format its extension says, decodes, and is black or transparent on its
// outer two pixels (so a piece never shows a hard edge); all of them fit
// the decoded-size budget. And every overlay row of the element catalogue
// names a preset the builder knows.
#include "catalogue/OEElementType.h"
#include "canvas/flare/FlarePresetTable.h"
#include "catalogue/OELoadManager.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class FlareTexturesTest : public testing_support::ServicesTest {};

QSet<QString> namedPictures(const FlarePresetTable& table)
{
    QSet<QString> names;
    for (const FlarePreset& p : table.presets) {
        names.insert(p.baseImage);
        for (const FlarePieceSpec& s : p.pieces)
            names.insert(s.image);
        for (const FlareLoopSpec& l : p.loops)
            names.insert(l.image);
    }
    return names;
}

TEST_F(FlareTexturesTest, EveryNamedPictureExistsDecodesAndFadesOutBeforeItsBorder)
{
    const auto table = FlarePresetTable::shared();
    ASSERT_TRUE(table);
    platform::Resources& resources = platform::Services::current().resources();
    QSet<QString> files;
    qint64 decodedBytes = 0;
    for (const QString& name : namedPictures(*table)) {
        SCOPED_TRACE(qPrintable(name));
        const QString path = resources.path(name);
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo info(path);
        const bool jpeg = name.endsWith(QLatin1String(".jpg"));
        // The exact name, or the name plus ".png" where it has no extension.
        EXPECT_EQ(info.fileName(), name.contains(u'.') ? name : name + QStringLiteral(".png"));
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), jpeg ? QByteArray("jpeg") : QByteArray("png"));
        const QImage image = resources.image(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(std::max(image.width(), image.height()), 2048);
        if (!files.contains(path)) {
            files.insert(path);
            decodedBytes += image.sizeInBytes();
        }
        // JPEG keeps black within a step or two.
        const int tolerance = jpeg ? 3 : 0;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int faults = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                if (x >= 2 && y >= 2 && x < argb.width() - 2 && y < argb.height() - 2) {
                    x = argb.width() - 3; // jump to the right border
                    continue;
                }
                const QRgb p = argb.pixel(x, y);
                const bool dark = qAlpha(p) == 0
                    || (qRed(p) <= tolerance && qGreen(p) <= tolerance && qBlue(p) <= tolerance);
                faults += !dark;
            }
        EXPECT_EQ(faults, 0) << "lit pixels on the 2-pixel border";
        // Something is drawn: somewhere the light is strong.
        int brightest = 0;
        for (int y = 0; y < argb.height(); y += 2)
            for (int x = 0; x < argb.width(); x += 2) {
                const QRgb p = argb.pixel(x, y);
                brightest = std::max(brightest, std::max({qRed(p), qGreen(p), qBlue(p)}) * qAlpha(p) / 255);
            }
        EXPECT_GE(brightest, 60);
    }
    EXPECT_EQ(files.size(), 109);
    EXPECT_LE(decodedBytes, 128LL * 1024 * 1024) << decodedBytes;
}

// And the other way round: every preset can be placed from the library.
TEST_F(FlareTexturesTest, EveryOverlayRowNamesAPresetAndEveryPresetHasARow)
{
    const auto table = FlarePresetTable::shared();
    ASSERT_TRUE(table);
    OELoadManager::resetShared();
    OELoadManager& catalogue = OELoadManager::shared();
    catalogue.loadElementTypes();
    int overlays = 0;
    QSet<QString> placeable;
    for (const auto& type : catalogue.elementTypes) {
        if (type->groupID != 2)
            continue;
        ++overlays;
        ASSERT_TRUE(type->name);
        SCOPED_TRACE(qPrintable(*type->name));
        EXPECT_NE(table->find(*type->name), nullptr);
        placeable.insert(*type->name);
    }
    EXPECT_EQ(overlays, table->presets.size());
    for (const FlarePreset& p : table->presets)
        EXPECT_TRUE(placeable.contains(p.name)) << qPrintable(p.name) << " has no overlay row";
    OELoadManager::resetShared();
}

} // namespace
