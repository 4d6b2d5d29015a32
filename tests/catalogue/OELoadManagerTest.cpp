// The catalogue loader over tables written into a temporary resource folder.
#include "catalogue/CatalogueCells.h"
#include "catalogue/ControlType.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "platform/resources/Resources.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the catalogue loader over small tab-separated tables and checks the lists and lookups it
// builds. A test writes its tables first, then calls load(), which sets up resources over the
// temporary folder, builds a manager from them and reads the data; a table written later is seen
// only after loadData() runs again. The fixture owns the manager, so the reference that load()
// returns stays good for the rest of the test. The cell conversions are tested on their own,
// without any folder.
class LoaderTest : public ::testing::Test {
protected:
    void write(const QString& name, const QByteArray& text)
    {
        // ASSERT_TRUE returns from this helper only, so after a failed open the calling test is
        // marked failed but still runs on. The file object closes when it leaves scope, which puts
        // the text on disk before load() reads it.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    OELoadManager& load()
    {
        resources = std::make_unique<platform::Resources>(dir.path());
        manager = std::make_unique<OELoadManager>(*resources);
        manager->loadData();
        return *manager;
    }
    // Members are destroyed in reverse order: the manager goes first, then the resources it was
    // built from, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<platform::Resources> resources;
    std::unique_ptr<OELoadManager> manager;
};

} // namespace

TEST(CatalogueCellsTest, PrefixConversions)
{
    using namespace catalogue_cells;
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and no digits at all gives 0. Values beyond 32 bits stop at the nearest limit. The
    // lower limit is written as a subtraction because 2147483648 does not fit a 32-bit int before
    // the minus is applied.
    const QList<std::pair<QString, qint32>> integers = {
        {"12", 12}, {" 7", 7}, {"-3x", -3}, {"+4", 4}, {"1.9", 1}, {"01", 1}, {"abc", 0}, {"", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"true", 0}};
    for (const auto& [cell, value] : integers)
        EXPECT_EQ(integerPrefix(cell), value) << qPrintable(cell);
    // An exponent counts only when digits follow it: "1.5e2x" gives 150, while "3e" gives 3.
    const QList<std::pair<QString, float>> floats = {
        {"0.25", 0.25f}, {" 1.5e2x", 150.0f}, {".5", 0.5f}, {"-2", -2.0f}, {"abc", 0.0f}, {"", 0.0f}, {"3e", 3.0f}};
    for (const auto& [cell, value] : floats)
        EXPECT_FLOAT_EQ(floatPrefix(cell), value) << qPrintable(cell);
}

TEST_F(LoaderTest, PresetsAreFilteredSortedAndRenumbered)
{
    // A row is kept when its visible cell reads as the integer 1, so " 1", "1.9" and "01" pass,
    // while 0, 2 and an empty cell do not. The blank line is skipped. Rows 17 and 18 are marked
    // visible but have three and eight cells under seven headings, and both are dropped.
    write("OEPresetTypes.txt",
          "presetID\tname\tvisible\tsubCategory\tLUTPath\tgrainPath\tmaskType\n"
          "10\tB1\t1\tB\tlut_b1.png\t\t2\n"
          "\n"
          "11\tA1\t 1\tA\t\tgrain.png\t2\n"
          "12\tHidden0\t0\tA\t\t\t2\n"
          "13\tB2\t1.9\tB\t\t\t2\n"
          "14\tHidden2\t2\tA\t\t\t2\n"
          "15\tA2\t01\tA\t\t\t2\n"
          "16\tHiddenEmpty\t\tA\t\t\t2\n"
          "17\tshort row\t1\n"
          "18\tlong row\t1\tA\t\t\t2\textra\n");
    const auto& m = load();
    ASSERT_EQ(m.presetTypes.size(), 4);
    // The A rows come before the B rows although row 10, the first in the file, is a B: the order
    // by file id is 11, 15, 10, 13.
    const QStringList names = {"A1", "A2", "B1", "B2"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.presetTypes[i]->name, names[i]);
        // The ids from the file are replaced by positions in the sorted list, so 11 becomes 0 and
        // 10 becomes 2. Lookup goes by the new number and hands out the very object held in the
        // list; 4 is one past the end.
        EXPECT_EQ(m.presetTypes[i]->presetID, i);
        EXPECT_EQ(m.getPresetByType(i), m.presetTypes[i]);
    }
    EXPECT_EQ(m.getPresetByType(4), nullptr);
    const auto a1 = m.presetTypes[0];
    EXPECT_EQ(a1->LUTPath, "original.png");   // empty LUTPath
    EXPECT_EQ(a1->grainPath, "grain.png");
    EXPECT_EQ(m.presetTypes[2]->LUTPath, "lut_b1.png");
    EXPECT_EQ(m.presetTypes[2]->grainPath, std::nullopt); // empty path is absent
    EXPECT_EQ(a1->colorMapPath, std::nullopt);          // missing column
    EXPECT_EQ(a1->maskType, 2);
    EXPECT_FLOAT_EQ(a1->direction, 0.0f);                // missing column, not the default 2
    EXPECT_FLOAT_EQ(a1->gamma, 0.0f);
    // The table has a subCategory column but none called category, and the one does not stand in
    // for the other.
    EXPECT_EQ(a1->category, std::nullopt);

    // Reloading rebuilds without duplicates; copies are independent.
    manager->loadData();
    EXPECT_EQ(manager->presetTypes.size(), 4);
    auto copy = manager->presetTypes[0]->copy();
    copy->meshCreated = true;
    copy->name = "changed";
    EXPECT_EQ(manager->presetTypes[0]->name, "A1");
    EXPECT_FALSE(manager->presetTypes[0]->meshCreated);
}

TEST_F(LoaderTest, ElementTypesControlsAndLookups)
{
    write("OEElementTypes.txt",
          "elementID\tname\tvisible\tgroupType\tcategoryID\tvideoPath\ticonPath\thasShadow\treflectionNormal\n"
          "1\tSky A\t1\tSKIES\t0\t\ts1.png\t1\t\n"
          "2\tSky B\t1\tSKIES\t0\tclip.mp4\t\t0\tn.png\n"
          "3\tHidden\t0\tSKIES\t5\t\t\t1\t\n"
          "4\tSky C\t1\tSKIES\t1\t\t\t2\t\n"
          "5\tSky D\t1\tSKIES\t1\t\t\t\t\n"
          "6\tSky E\t1\tSKIES\t2\t\t\t\t\n"
          "7\tBird\t1\tELEMENTS\t1\t\t\t\t\n"
          "8\tBird 2\t1\tELEMENTS\t1\t\t\t\t\n"
          "9\tBird 3\t1\tELEMENTS\t2\t\t\t\t\n");
    write("control_types.txt", "name\thelpText\r\nblur\tSoftens\r\nvignette\tDarkens corners\r\n");
    const auto& m = load();
    // Hidden row 3 is left out, which leaves eight of nine. Unlike presets, elements keep their
    // ids from the file, so there is a gap at 3 and the later ids still match.
    ASSERT_EQ(m.elementTypes.size(), 8);
    EXPECT_EQ(m.getElementByType(3), nullptr);
    EXPECT_EQ(m.getElementByType(2)->videoPath, "clip.mp4");
    EXPECT_EQ(m.getElementByType(1)->videoPath, std::nullopt);
    EXPECT_EQ(m.getElementByType(2)->reflectionNormal, "n.png");
    EXPECT_EQ(m.getElementByType(1)->reflectionNormal, QString()); // text kept, empty included
    // The cells behind these are "1", "0", "2" and empty: only 1 means a shadow, and other
    // non-zero numbers do not.
    const QList<std::pair<qint64, bool>> shadows = {{1, true}, {2, false}, {4, false}, {5, false}};
    for (const auto& [id, shadow] : shadows)
        EXPECT_EQ(m.getElementByType(id)->hasShadow, shadow) << id;
    EXPECT_FLOAT_EQ(m.getElementByType(1)->skyColor, 0.0f);  // no column: 0, not 0.6
    EXPECT_EQ(m.getElementByType(1)->reflectionMode, 0);
    EXPECT_EQ(m.getElementIcon(1), "s1.png");
    // An element without an icon and an id without an element give the same empty answer, so a
    // caller cannot tell them apart.
    EXPECT_EQ(m.getElementIcon(2), std::nullopt);
    EXPECT_EQ(m.getElementIcon(99), std::nullopt);
    EXPECT_EQ(m.getElementByName("Bird 2")->elementID, 8);

    // The results fit the highest categoryID plus one, not the number of distinct ids: ELEMENTS
    // uses only 1 and 2 and still gives 3. Hidden row 3 has category 5 and does not count, or
    // SKIES would give 6. A group with no elements gives 1.
    EXPECT_EQ(m.getCategoryCountByGroupType("SKIES"), 3);      // 0,0,1,1,2
    EXPECT_EQ(m.getCategoryCountByGroupType("ELEMENTS"), 3);   // 1,1,2
    EXPECT_EQ(m.getCategoryCountByGroupType("OVERLAYS"), 1);

    // CR before LF is not part of the last field.
    EXPECT_EQ(m.getControlHelpText("blur"), "Softens");
    EXPECT_EQ(m.getControlHelpText("vignette"), "Darkens corners");
    EXPECT_EQ(m.getControlHelpText("Blur"), std::nullopt);
    EXPECT_EQ(m.controlTypes.size(), 2);

    // An element built directly has the member defaults, 0.6 and 1, whereas the loaded ones above
    // have 0 in the same fields because the table lacks those columns.
    const OEElementType blank;
    EXPECT_TRUE(blank.visible);
    EXPECT_FLOAT_EQ(blank.skyColor, 0.6f);
    EXPECT_EQ(blank.reflectionMode, 1);
    // The sky element does not come from the table, which has no id 9999.
    const auto sky = m.getSkyElement();
    EXPECT_EQ(sky->elementID, 9999);
    EXPECT_EQ(sky->category, "sky");
    EXPECT_EQ(sky->imagePath, std::nullopt);
}

TEST_F(LoaderTest, MissingOrMalformedTablesLeaveEmptyLists)
{
    write("OEPresetTypes.txt", QByteArray("name\tvisible\nA\t1\n\xFF\xFE\n"));
    const auto& m = load();
    EXPECT_TRUE(m.presetTypes.isEmpty()); // not UTF-8: the table is refused whole
    EXPECT_TRUE(m.elementTypes.isEmpty());
    EXPECT_TRUE(m.controlTypes.isEmpty());
    // A name that climbs out of the resource folder yields an empty list.
    EXPECT_TRUE(m.loadTypeList("../OEPresetTypes.txt").isEmpty());
    EXPECT_EQ(m.getCategoryCountByGroupType("SKIES"), 1);
    // The first line is the heading and the blank line is skipped, which leaves one row.
    EXPECT_EQ(OELoadManager::parseTypeList("a\tb\n\n1\t2\n", "t").size(), 1);
}
