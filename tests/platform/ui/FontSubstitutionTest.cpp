/*
 * Checks how font names written in a design turn into fonts the program can use. The first test
 * compares the family, weight and slant that fontSubstitute reads from a name with a table; the
 * second has fontNamed build a whole QFont from a name and a size.
 */
#include "platform/ui/FontSubstitution.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using platform::ui::fontNamed;
using platform::ui::fontSubstitute;

TEST(FontSubstitutionTest, DesignNamesMapToShippedFamiliesAndWeights)
{
    // Avenir-Light and Avenir-light give the same result, so the case of the suffix does not
    // matter. The last row's family has no substitute: its name is kept and only the suffix
    // becomes a weight.
    const struct {
        const char* name;
        const char* family;
        int weight;
        bool italic;
    } rows[] = {
        {"Avenir-Light", "DejaVu Sans", QFont::Light, false},
        {"Avenir-light", "DejaVu Sans", QFont::Light, false},
        {"Avenir-medium", "DejaVu Sans", QFont::Medium, false},
        {"Avenir-Heavy", "DejaVu Sans", QFont::ExtraBold, false},
        {"Avenir-HeavyOblique", "DejaVu Sans", QFont::ExtraBold, true},
        {"Avenir-Black", "DejaVu Sans", QFont::Black, false},
        {"Avenir", "DejaVu Sans", QFont::Normal, false},
        {"Helvetica", "Nimbus Sans", QFont::Normal, false},
        {"TimesNewRomanPS-BoldMT", "Nimbus Roman", QFont::Bold, false},
        {"Courier", "Nimbus Mono PS", QFont::Normal, false},
        {"Impact", "DejaVu Sans Condensed", QFont::Black, false},
        {"SomeInstalledFont-Medium", "SomeInstalledFont", QFont::Medium, false},
    };
    for (const auto& row : rows) {
        const auto s = fontSubstitute(row.name);
        EXPECT_EQ(s.family, QString(row.family)) << row.name;
        EXPECT_EQ(s.weight, row.weight) << row.name;
        EXPECT_EQ(s.italic, row.italic) << row.name;
    }
}

TEST(FontSubstitutionTest, DesignPointsArePixelsAndTheFamilyIsInstalled)
{
    // 16.4 gives 16, while 0.2 is raised to 1 because QFont accepts no pixel size below 1.
    const QFont font = fontNamed("Avenir-Light", 16.4);
    EXPECT_EQ(font.pixelSize(), 16);
    // QFontInfo describes the font the system matched, not the one requested, so this needs DejaVu
    // Sans to be installed.
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans");
    EXPECT_EQ(fontNamed("Avenir-Light", 0.2).pixelSize(), 1);
}
