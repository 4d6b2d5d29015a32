// Hex colours, the shared colour constants and the device resolution level.
#include "common/ColorUtil.h"
#include "common/ColorWithHexString.h"
#include "common/SharedConstants.h"
#include "common/UIDeviceHardware.h"

#include <gtest/gtest.h>

// Compares colour parsing, the shared colour constants and the device table with fixed expected
// values. Parsed hex colours are compared through rgba(), so only the resulting 8-bit channels
// count and not how QColor stores them. There are two hex parsers with different rules:
// colorWithHexString() takes the '#' as optional, while ColorUtil::colorFromHexString() drops the
// first character whatever it is.
TEST(ColorTest, HexStrings)
{
    // Three digits are doubled one by one, so "0a7" reads as 00, AA, 77.
    const QList<std::pair<QString, QColor>> cases = {
        {"1C1C1C", QColor(28, 28, 28)},
        {"#00e78b", QColor(0x00, 0xE7, 0x8B)},
        {"00e78b", QColor(0x00, 0xE7, 0x8B)},
        {"#fff", QColor(255, 255, 255)},
        {"0a7", QColor(0x00, 0xAA, 0x77)},
        {"#11223380", QColor(0x11, 0x22, 0x33, 0x80)}, // eight digits: alpha last
        {"FF000000", QColor(255, 0, 0, 0)},
        // The colour texts the program ships (spinner rings, drop view).
        {"760ff3", QColor(0x76, 0x0F, 0xF3)},
        {"7000FF", QColor(0x70, 0x00, 0xFF)},
        {"12345", QColor(0, 0, 0, 0)},                 // other lengths: transparent black
        {"", QColor(0, 0, 0, 0)},
        {"#zzzzzz", QColor(0, 0, 0)},                  // no digit in a pair reads as 0
        {"1g2233", QColor(0x01, 0x22, 0x33)},          // a pair stops at its first non-digit
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(colorWithHexString(text).rgba(), colour.rgba()) << qPrintable(text);
    EXPECT_EQ(hexString(QColor(0x11, 0x22, 0x33, 0x80)), "11223380");
    EXPECT_EQ(hexString(QColor(0, 0xE7, 0x8B)), "00E78BFF");
    // Written and read back, a colour stays the same.
    EXPECT_EQ(colorWithHexString(hexString(QColor(0x11, 0x22, 0x33, 0x44))).rgba(), QColor(0x11, 0x22, 0x33, 0x44).rgba());

    EXPECT_EQ(ColorUtil::colorFromHexString("#dbff7b", 1).rgba(), QColor(219, 255, 123).rgba());
    // Without a '#', the first digit is lost: "dbff7b" is read as 0xbff7b.
    EXPECT_EQ(ColorUtil::colorFromHexString("dbff7b", 1).rgba(), ColorUtil::colorFromHexValue(0xbff7b, 1).rgba());
    EXPECT_EQ(ColorUtil::colorFromHexString("#xyz", 1).rgba(), QColor(0, 0, 0).rgba());
    // Blanks and a 0x prefix are accepted after the first character, so this is the number 16,
    // which lands in the blue channel.
    EXPECT_EQ(ColorUtil::colorFromHexString("# 0x10", 1).rgba(), QColor(0, 0, 16).rgba());
    // 0.5 * 255 is 127.5, and the alpha is rounded up to 128.
    EXPECT_EQ(ColorUtil::colorFromHexString("#ff0000", 0.5f).alpha(), 128);
}

TEST(ColorTest, SharedConstants)
{
    EXPECT_EQ(panelColor().rgba(), QColor(28, 28, 28).rgba());
    const auto& cg = greenGradientCGColors();
    const auto& pair = greenGradientColors();
    EXPECT_EQ(cg[0], pair[0].color());
    EXPECT_EQ(cg[1], pair[1].color());
    // The stored hue may go past 1, but QColor takes hues from 0 to 1, so 1.05 has to wrap to 0.05
    // when the colour is made.
    EXPECT_DOUBLE_EQ(pinkGradientColors()[1].hue, 1.05);
    EXPECT_EQ(pinkGradientCGColors()[1], QColor::fromHsvF(0.05f, 1, 1));
    EXPECT_NEAR(purpleGradientColors()[0].color().hueF(), 267.0 / 360, 0.01);
    // Equal addresses show that both calls return one shared object and not a fresh colour.
    EXPECT_EQ(&indigoColor(), &indigoColor());

    const QString link = makeSupportMailLink("help@example.com");
    EXPECT_TRUE(link.contains("%20"));
    EXPECT_TRUE(link.startsWith("mailto:?to=help@example.com&subject=Vistaloom%20Support"));
}

TEST(DeviceTest, ResolutionLevels)
{
    // An identifier that is not recognised, such as "mystery", gets level 3, the same as the
    // simulator names.
    const QList<std::pair<QString, int>> cases = {
        {"iPhone10,3", 2}, {"iPhone12,1", 3}, {"iPhone8,1", 1}, {"iPad6,11", 1}, {"iPad2,5", 0},
        {"iPod7,1", 0}, {"arm64", 3}, {"x86_64", 3}, {"i386", 3}, {"mystery", 3}, {"iPad11,1", 2}};
    for (const auto& [identifier, level] : cases)
        EXPECT_EQ(UIDeviceHardware::resolutionSupportedFor(identifier), level) << qPrintable(identifier);
    UIDeviceHardware device;
    EXPECT_FALSE(device.platform().isEmpty());
    // The machine running the test is not known, so the level is only checked against the one
    // worked out from its own identifier.
    EXPECT_EQ(device.resolutionSupported(), UIDeviceHardware::resolutionSupportedFor(device.platform()));
    EXPECT_EQ(UIDeviceHardware::platformStringFor("x86_64"), "Simulator");
    // Both names have level 3, but only x86_64 is turned into "Simulator" here; arm64 comes back
    // unchanged.
    EXPECT_EQ(UIDeviceHardware::platformStringFor("arm64"), "arm64");
}
