// What the panels beside the photo show follows each edit at once: hiding a
// balloon with its eye in the layers panel takes it out of the water, a
// row's reset button counts the histogram again, a preset's values show in
// the adjustments sidebar and the preset strip's mark goes with Undo, and
// each element library section opens at its top with its first tab lit.
#include "journeys/Journey.h"

#include "app/Application.h"

#include <QLineEdit>

namespace journey {
namespace {

class PanelsFollowEditsJourney : public JourneyTest {
protected:
    // The middle of the lowest quarter of the photo as it shows: under the
    // water line, where it mirrors what stands in the middle of the photo.
    QImage waterPart() const
    {
        const QRect photo = photoRect();
        return screen().copy(QRect(photo.left() + photo.width() * 3 / 10, photo.bottom() - photo.height() / 4,
                                   photo.width() * 2 / 5, photo.height() / 4));
    }

    QString fieldText(const QString& label) const
    {
        auto* field = qobject_cast<QLineEdit*>(find(label));
        return field ? field->text() : QStringLiteral("<no field>");
    }
};

// The catalogue elements as their tiles name them, in the library's order.
const QStringList kElements = {QStringLiteral("Full Moon Sky"), QStringLiteral("Gull"),
                               QStringLiteral("Hot Air Balloon"), QStringLiteral("Red Balloon"),
                               QStringLiteral("Lanterns")};

TEST_F(PanelsFollowEditsJourney, HidingABalloonTakesItsReflectionOutOfTheWaterAtOnce)
{
    openEditor();
    reachSceneTool(QStringLiteral("Water"));
    click(QStringLiteral("Water"));
    settle(1.0);
    click(QStringLiteral("Ocean Waves"));
    settle(2.0);
    reachSceneTool(QStringLiteral("Elements"));
    click(QStringLiteral("Elements"));
    settle(1.0);
    const QImage bare = waterPart();
    // Just above the water line, where the water mirrors it; moved there
    // on the photo, which the water follows.
    if (reachLibraryTile(QStringLiteral("Hot Air Balloon"), kElements))
        dragLibraryTileTo(QStringLiteral("Hot Air Balloon"), photoPoint(0.5, 0.55));
    settle(1.0);
    drag(photoPoint(0.5, 0.55), photoPoint(0.5, 0.6));
    settle(2.0);
    const QImage withBalloon = waterPart();
    ASSERT_GT(meanDifference(bare, withBalloon), 0.3) << "the balloon shows nowhere in the water";

    click(QStringLiteral("Layers"));
    settle(1.0);
    click(QStringLiteral("Show or Hide layer"));
    settle(1.0);
    // With the layers panel still open beside the photo.
    const QImage hidden = waterPart();
    EXPECT_GT(meanDifference(withBalloon, hidden), 0.3) << "hiding the balloon changed nothing under the water line";
    EXPECT_LT(meanDifference(bare, hidden), 0.1 * meanDifference(bare, withBalloon))
        << "the water still mirrors the hidden balloon";
}

TEST_F(PanelsFollowEditsJourney, ARowsResetCountsTheHistogramAgain)
{
    openEditor();
    reachSceneTool(QStringLiteral("Adjust"));
    click(QStringLiteral("Adjust"));
    settle(1.0);
    QWidget* histogram = find(QStringLiteral("Histogram"));
    ASSERT_NE(histogram, nullptr);
    const auto drawn = [&] { return screen().copy(rectInWindow(histogram)); };
    const QImage neutral = drawn();
    for (int step = 0; step < 10; ++step)
        click(QStringLiteral("Exposure up"));
    settle(1.5);
    const QImage brighter = drawn();
    ASSERT_GT(meanDifference(neutral, brighter), 0.5) << "the histogram did not follow the steps";

    click(QStringLiteral("Reset Exposure"));
    settle(1.5);
    EXPECT_EQ(fieldText(QStringLiteral("Exposure value")), QStringLiteral("0"));
    EXPECT_GT(meanDifference(brighter, drawn()), 0.5) << "the histogram stayed as it was before the reset";
    EXPECT_LT(meanDifference(neutral, drawn()), 0.5 * meanDifference(neutral, brighter))
        << "the histogram is not the neutral photo's";
}

TEST_F(PanelsFollowEditsJourney, APresetsValuesAndMarkFollowItsChoiceUndoAndRedo)
{
    openEditor();
    click(QStringLiteral("Filters"));
    click(QStringLiteral("B&W"));
    settle(1.0);
    QWidget* noir = find(QStringLiteral("Noir"));
    ASSERT_NE(noir, nullptr);
    const auto tile = [&] { return screen().copy(rectInWindow(noir)); };
    const QImage unmarked = tile();
    const QString clarity = QStringLiteral("Clarity value");
    ASSERT_EQ(fieldText(clarity), QStringLiteral("0"));

    click(QStringLiteral("Noir"));
    settle(2.0);
    const QImage marked = tile();
    ASSERT_GT(meanDifference(unmarked, marked), 3.0) << "the chosen preset is not marked";
    EXPECT_EQ(fieldText(clarity), QStringLiteral("0.3")) << "the sidebar does not show the preset's clarity";

    key(Qt::Key_Z, Qt::ControlModifier);
    settle(2.0);
    EXPECT_LT(meanDifference(unmarked, tile()), 1.0) << "the undone preset stays marked";
    EXPECT_EQ(fieldText(clarity), QStringLiteral("0"));

    chooseMenu(QStringLiteral("Edit"), QStringLiteral("Redo"));
    settle(2.0);
    EXPECT_LT(meanDifference(marked, tile()), 1.0) << "the redone preset is not marked";
    EXPECT_EQ(fieldText(clarity), QStringLiteral("0.3"));
}

TEST_F(PanelsFollowEditsJourney, EachLibrarySectionOpensAtItsTop)
{
    openEditor();
    reachSceneTool(QStringLiteral("Skies"));
    click(QStringLiteral("Skies"));
    settle(1.0);
    QWidget* firstSky = find(QStringLiteral("Golden Sunset"));
    ASSERT_NE(firstSky, nullptr);
    // Well down the skies.
    const QPoint over = rectInWindow(firstSky).center();
    for (int notch = 0; notch < 6; ++notch)
        wheel(over, -120);
    settle(0.5);
    ASSERT_EQ(findReachable(QStringLiteral("Golden Sunset")), nullptr) << "the skies did not scroll";

    for (const QString& section : {QStringLiteral("LensFlares"), QStringLiteral("Elements")}) {
        SCOPED_TRACE(section.toStdString());
        reachSceneTool(section);
        click(section);
        settle(1.0);
        // The first tile of the section shows whole, under its header.
        const QStringList firstTiles = {QStringLiteral("Full Moon"), QStringLiteral("ORVINE1")};
        QWidget* first = nullptr;
        for (const QString& name : firstTiles)
            if ((first = findReachable(name)))
                break;
        ASSERT_NE(first, nullptr) << "the section's first tile does not show";
        QWidget* grid = first->parentWidget();
        while (grid && grid->objectName() != QStringLiteral("elementCollectionView"))
            grid = grid->parentWidget();
        ASSERT_NE(grid, nullptr);
        EXPECT_GE(rectInWindow(first).top(), rectInWindow(grid).top()) << "the first row is cut";
        // Its first tab is lit: drawn in full white, the others at 80 percent.
        const QString firstTab = section == QStringLiteral("Elements") ? QStringLiteral("SKY") : QStringLiteral("FLARES");
        QWidget* tab = find(firstTab);
        ASSERT_NE(tab, nullptr);
        EXPECT_GT(brightestIn(rectInWindow(tab)), 235) << "the first tab is not lit";
    }
}

} // namespace
} // namespace journey
