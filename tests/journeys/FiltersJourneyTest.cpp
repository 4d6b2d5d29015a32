// Grading from the toolbar: Filters opens the preset picker over the photo,
// and a black-and-white preset chosen there greys the picture on the canvas.
#include "journeys/Journey.h"

#include <QColor>

namespace journey {
namespace {

// How colourful the middle of a picture is (where the photo lies, clear of
// the panels over the canvas): the mean HSV saturation, 0…255.
double meanSaturation(const QImage& picture)
{
    if (picture.isNull())
        return -1;
    double total = 0;
    int count = 0;
    const QRect middle(picture.width() * 3 / 10, picture.height() / 4, picture.width() * 2 / 5, picture.height() / 4);
    for (int y = middle.top(); y <= middle.bottom(); y += 3)
        for (int x = middle.left(); x <= middle.right(); x += 3) {
            total += picture.pixelColor(x, y).hsvSaturation();
            ++count;
        }
    return total / std::max(count, 1);
}

class FiltersJourney : public JourneyTest {};

TEST_F(FiltersJourney, ABlackAndWhitePresetFromTheToolbarGreysThePhoto)
{
    openEditor();
    const QImage before = canvasPicture();
    ASSERT_FALSE(before.isNull());
    ASSERT_GT(meanSaturation(before), 25.0) << "the opening photo should be in colour";

    click(QStringLiteral("Filters"));
    click(QStringLiteral("B&W"));
    click(QStringLiteral("Noir"));
    settle(2.0);

    const QImage after = canvasPicture();
    EXPECT_GT(meanDifference(before, after), 2.0) << "the canvas did not change";
    EXPECT_LT(meanSaturation(after), 0.3 * meanSaturation(before)) << "the photo is not grey after Noir";
}

// Undo takes a preset back off the photo: its look goes with it.
TEST_F(FiltersJourney, UndoingAPresetBringsTheColourBack)
{
    openEditor();
    const QImage before = canvasPicture();
    click(QStringLiteral("Filters"));
    click(QStringLiteral("B&W"));
    click(QStringLiteral("Noir"));
    settle(2.0);
    ASSERT_LT(meanSaturation(canvasPicture()), 0.3 * meanSaturation(before));

    click(QStringLiteral("Undo"));
    settle(2.0);
    EXPECT_GT(meanSaturation(canvasPicture()), 0.8 * meanSaturation(before)) << "the photo stayed grey after Undo";
}

} // namespace
} // namespace journey
