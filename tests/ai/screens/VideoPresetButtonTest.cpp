// The preset button of the video effects screens, offscreen: its size follows
// its picture (and a missing picture leaves a 16:9 card), a click runs its
// handler once, the outline tells the selected preset from the others, the
// card darkens towards the caption and the caption is drawn.
#include "ai/screens/VideoPresetButton.h"

#include "common/SharedConstants.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <QPainter>
#include <QTest>

namespace {

// The button drawn alone over a transparent picture.
QImage drawn(VideoPresetButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    button.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Near-white pixels in `area`.
int whitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200) ? 1 : 0;
        }
    return count;
}

class VideoPresetButtonTest : public testing_support::ServicesTest {};

struct Case {
    const char* name;
    QString icon;
    bool selected;
};

TEST_F(VideoPresetButtonTest, SizeOutlineAndShadeFollowPictureAndSelection)
{
    const QImage shipped = platform::Resources::shared().image(QStringLiteral("video_none.jpg"));
    ASSERT_FALSE(shipped.isNull()) << "the generated preset pictures are among the resources";
    const int shippedWidth = int(std::round(100.0 * shipped.width() / shipped.height()));

    const Case cases[] = {
        {"shipped picture, selected", QStringLiteral("video_none.jpg"), true},
        {"shipped picture, not selected", QStringLiteral("video_none.jpg"), false},
        {"missing picture, selected", QStringLiteral("no_such_preset.jpg"), true},
        {"missing picture, not selected", QStringLiteral("no_such_preset.jpg"), false},
        {"a path is no resource name", QStringLiteral("../tables/video_none.jpg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPresetButton button(QStringLiteral("Orbit"), c.icon, c.selected, {});
        const bool missing = c.icon != QLatin1String("video_none.jpg");
        EXPECT_EQ(button.picture().isNull(), missing);
        // 100 high and as wide as the picture's aspect ratio, plus 2 around.
        const int cardWidth = missing ? 178 : shippedWidth;
        EXPECT_EQ(button.size(), QSize(cardWidth + 4, 104));
        EXPECT_EQ(button.cardRect(), QRectF(2, 2, cardWidth, 100));

        const QImage image = drawn(button);
        const int middle = image.height() / 2;
        // The 4-point outline is centred on the card's edge, so it reaches
        // into the outer inset; the thin one does not.
        const QColor edge = image.pixelColor(0, middle);
        if (c.selected) {
            EXPECT_GT(edge.alpha(), 200);
            EXPECT_TRUE(near(edge, tealAccent(), 12)) << edge.name().toStdString();
        } else {
            EXPECT_EQ(edge.alpha(), 0);
            const QColor thin = image.pixelColor(2, middle);
            EXPECT_GT(thin.alpha(), 0) << "the thin outline lies on the edge";
            EXPECT_FALSE(near(thin, tealAccent(), 30));
        }
        // Nothing is drawn outside the rounded corner.
        EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    }
}

TEST_F(VideoPresetButtonTest, MissingPictureIsADarkCardShadedTowardsItsCaption)
{
    VideoPresetButton named(QStringLiteral("Transform"), QStringLiteral("no_such_preset.jpg"), false, {});
    VideoPresetButton unnamed(QString(), QStringLiteral("no_such_preset.jpg"), false, {});
    const QImage withText = drawn(named);
    const QImage without = drawn(unnamed);

    const QColor top = withText.pixelColor(withText.width() / 2, 20);
    const QColor bottomLeft = without.pixelColor(20, 98);
    EXPECT_TRUE(near(top, QColor(28, 28, 30), 3)) << top.name().toStdString();
    EXPECT_LT(bottomLeft.value(), top.value() / 2) << "the shade reaches black at 0.8 at the bottom";

    // The caption is white, at the bottom, centred.
    const QRect captionBand(2, 70, withText.width() - 4, 30);
    EXPECT_GT(whitePixels(withText, captionBand), 20);
    EXPECT_EQ(whitePixels(without, captionBand), 0);
    EXPECT_EQ(whitePixels(withText, QRect(2, 2, withText.width() - 4, 60)), 0);
}

TEST_F(VideoPresetButtonTest, ClickRunsTheHandlerOnceAndSelectionCanChange)
{
    int runs = 0;
    VideoPresetButton button(QStringLiteral("Inflate"), QStringLiteral("video_none.jpg"), false, [&runs] { ++runs; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button.text(), QStringLiteral("Inflate"));
    EXPECT_EQ(button.iconName(), QStringLiteral("video_none.jpg"));

    EXPECT_FALSE(button.selected());
    button.setSelected(true);
    EXPECT_TRUE(button.selected());
    EXPECT_GT(drawn(button).pixelColor(0, 52).alpha(), 200);

    VideoPresetButton silent(QStringLiteral("None"), QStringLiteral("video_none.jpg"), true, {});
    silent.show();
    QTest::mouseClick(&silent, Qt::LeftButton, {}, silent.rect().center());  // no handler: nothing to run, no crash
    EXPECT_TRUE(silent.selected());
}

} // namespace
