// Skies, masks and the undo of a grading change, as a new user reaches them
// on the window the program opens: every catalogue sky by a click on its
// tile and by a drag onto the photo, a balloon's mask painted after the mask
// button, the video sky stepped with the arrow keys, and an adjustment made
// in the sidebar taken back with Undo.
#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "editor/drop/DragSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDrag>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QWindow>

namespace journey {
namespace {

// The catalogue skies as their tiles name them: eleven stills, the video
// sky, and the three of the second section.
const QStringList kCatalogueSkies = {
    QStringLiteral("Golden Sunset"), QStringLiteral("Fire Sky"),     QStringLiteral("Summer Blue"),
    QStringLiteral("Cotton Clouds"), QStringLiteral("Clear Morning"), QStringLiteral("Storm Front"),
    QStringLiteral("Thunderhead"),   QStringLiteral("Starry Night"),  QStringLiteral("Milky Way"),
    QStringLiteral("Drifting Clouds"), QStringLiteral("Pink Dusk"),   QStringLiteral("Moody Grey"),
    QStringLiteral("Blue Hour")};

const QString kVideoSky = QStringLiteral("Drifting Clouds");

// The catalogue elements as their tiles name them, in the library's order.
const QStringList kCatalogueElements = {QStringLiteral("Full Moon Sky"), QStringLiteral("Gull"),
                                        QStringLiteral("Hot Air Balloon"), QStringLiteral("Red Balloon"),
                                        QStringLiteral("Lanterns")};

// How much a picture must change to count as changed, in 0…255 per channel.
constexpr double kVisibleChange = 1.0;

class SkiesMasksUndoJourney : public JourneyTest {
protected:
    // Opens the scene tool `tool`, scrolling the scene toolbar to it (and
    // bringing the toolbar back first when it was put away).
    void openSceneTool(const QString& tool)
    {
        if (!findReachable(tool) && findReachable(QStringLiteral("Scene Tools")))
            click(QStringLiteral("Scene Tools"));
        for (int turn = 0; turn < 12 && !findReachable(tool); ++turn)
            turnWheelOverSceneTools(-120);
        for (int turn = 0; turn < 24 && !findReachable(tool); ++turn)
            turnWheelOverSceneTools(120);
        click(tool);
        settle(1.0);
    }

    void turnWheelOverSceneTools(int delta)
    {
        for (const QString& tool : {QStringLiteral("Home"), QStringLiteral("Skies"), QStringLiteral("Elements"),
                                    QStringLiteral("Water"), QStringLiteral("Adjust"), QStringLiteral("Text")})
            if (QWidget* shown = findReachable(tool)) {
                wheel(rectInWindow(shown).center(), delta);
                return;
            }
    }

    QWidget* reachTile(const QString& name, const QStringList& neighbours)
    {
        return reachLibraryTile(name, neighbours);
    }

    // Scrolls the library to the tile `name`, then drags it onto `target`.
    void dragTileTo(const QString& name, const QStringList& neighbours, QPoint target)
    {
        if (reachTile(name, neighbours))
            dragLibraryTileTo(name, target);
    }

    // The upper half of the photo as it shows, where a sky goes.
    QImage skyPart() const
    {
        const QRect photo = photoRect();
        return screen().copy(QRect(photo.topLeft(), QSize(photo.width(), photo.height() / 2)));
    }

    // The middle of the photo as it shows.
    QPoint canvasCentre() const { return photoRect().center(); }
};

TEST_F(SkiesMasksUndoJourney, EveryCatalogueSkyByClickAndByDragChangesThePhoto)
{
    openEditor();
    openSceneTool(QStringLiteral("Skies"));
    // Only the canvas's own area shows a sky; the rest of it lies under the bars.
    for (const QString& sky : kCatalogueSkies) {
        SCOPED_TRACE("click " + sky.toStdString());
        QWidget* tile = reachTile(sky, kCatalogueSkies);
        if (!tile)
            continue;
        const QImage before = skyPart();
        clickWidget(tile);
        settle(1.0);
        EXPECT_GT(meanDifference(before, skyPart()), kVisibleChange)
            << "a click on the sky \"" << sky.toStdString() << "\" left the photo as it was";
    }
    for (const QString& sky : kCatalogueSkies) {
        SCOPED_TRACE("drag " + sky.toStdString());
        const QImage before = skyPart();
        dragTileTo(sky, kCatalogueSkies, canvasCentre());
        // The last sky clicked is the last one dragged: the first drag changes the sky too.
        EXPECT_GT(meanDifference(before, skyPart()), kVisibleChange)
            << "the sky \"" << sky.toStdString() << "\" dragged onto the photo left it as it was";
    }
}

TEST_F(SkiesMasksUndoJourney, ABalloonsMaskIsPaintedAfterTheMaskButton)
{
    openEditor();
    openSceneTool(QStringLiteral("Elements"));
    EXPECT_EQ(findReachable(QStringLiteral("MASK")), nullptr) << "the mask button shows with nothing selected";
    const QImage empty = canvasPicture();
    dragTileTo(QStringLiteral("Red Balloon"), kCatalogueElements, canvasCentre());
    const QImage withBalloon = canvasPicture();
    ASSERT_GT(meanDifference(empty, withBalloon), 0.1) << "the balloon did not land on the photo";

    // The balloon is selected: the mask button shows and paints it. What
    // is compared is the middle of the balloon, away from its outline.
    click(QStringLiteral("MASK"));
    settle(0.5);
    ASSERT_NE(findReachable(QStringLiteral("MASK")), nullptr) << "the mask button is the way back out";
    // The mask tools take their room: the photo is placed anew, so the
    // stroke is found on the photo itself.
    const QPoint centre = photoRect().center();
    const QRect strokeArea(centre - QPoint(15, 8), QSize(30, 16));
    const QImage unpainted = screen().copy(strokeArea);
    const QImage wholeBefore = photoPicture();

    // Strokes across the balloon's body, starting on it whatever size the photo shows at.
    const int reach = std::max(8, photoRect().width() / 20);
    drag(centre - QPoint(reach, 3), centre + QPoint(reach, 3));
    drag(centre - QPoint(reach, -3), centre + QPoint(reach, -3));
    settle(1.0);
    const double painted = meanDifference(unpainted, screen().copy(strokeArea));
    EXPECT_GT(painted, 2.0) << "painting the mask left the balloon whole";

    click(QStringLiteral("MASK"));
    settle(0.5);
    EXPECT_NE(findReachable(QStringLiteral("ELEMENTS")), nullptr) << "leaving the mask returns to the elements";
    // Compared on the photo itself, wherever leaving the mask placed it.
    const QRect middle(wholeBefore.rect().center() - QPoint(12, 6), QSize(24, 12));
    const double kept = meanDifference(wholeBefore.copy(middle), photoPicture().copy(middle));
    EXPECT_GT(kept, 2.0) << "the painted mask went with the mask button";
}

TEST_F(SkiesMasksUndoJourney, TheVideoSkyPlaysWithTheArrowKeys)
{
    openEditor();
    openSceneTool(QStringLiteral("Skies"));
    QWidget* tile = reachTile(kVideoSky, kCatalogueSkies);
    ASSERT_NE(tile, nullptr);
    clickWidget(tile);
    settle(1.0);
    auto* video = qobject_cast<QSlider*>(find(QStringLiteral("Sky Video")));
    ASSERT_NE(video, nullptr) << "the video sky brings no slider";
    const int start = video->value();
    const QImage first = canvasPicture();
    for (int frame = 0; frame < 50; ++frame)
        key(Qt::Key_Right);
    settle(2.0);
    EXPECT_GT(video->value(), start) << "the right arrow did not step the video";
    EXPECT_GT(meanDifference(first, canvasPicture()), 0.05) << "two seconds later the sky looks the same";
    const int forward = video->value();
    for (int frame = 0; frame < 10; ++frame)
        key(Qt::Key_Left);
    settle(1.0);
    EXPECT_LT(video->value(), forward) << "the left arrow did not step back";
}

TEST_F(SkiesMasksUndoJourney, AdjustmentsMadeInTheSidebarAreUndoneOneByOne)
{
    openEditor();
    openSceneTool(QStringLiteral("Adjust"));
    const auto dragSlider = [this](const QString& name) {
        QWidget* slider = find(name);
        if (!slider)
            return;
        // The thumb of a row at its default sits in the middle of the track.
        const QPoint thumb = rectInWindow(slider).center();
        drag(thumb, thumb + QPoint(std::max(40, slider->width() / 3), 0));
        settle(1.0);
    };
    const QImage before = canvasPicture();
    dragSlider(QStringLiteral("Exposure slider"));
    const QImage brighter = canvasPicture();
    ASSERT_GT(meanDifference(before, brighter), kVisibleChange) << "the exposure drag left the photo as it was";
    dragSlider(QStringLiteral("Contrast slider"));
    ASSERT_GT(meanDifference(brighter, canvasPicture()), kVisibleChange) << "the contrast drag left the photo as it was";

    click(QStringLiteral("Undo"));
    settle(1.0);
    EXPECT_LT(meanDifference(brighter, canvasPicture()), 0.5) << "Undo did not take back the contrast alone";
    click(QStringLiteral("Undo"));
    settle(1.0);
    EXPECT_LT(meanDifference(before, canvasPicture()), 0.5) << "a second Undo did not take back the exposure";
    chooseMenu(QStringLiteral("Edit"), QStringLiteral("Redo"));
    settle(1.0);
    EXPECT_LT(meanDifference(brighter, canvasPicture()), 0.5) << "Redo did not bring the exposure again";
}

// The element tool strip marks the tool the user picked where it shows: its
// caption turns bright, and the one marked before goes back to normal.
TEST_F(SkiesMasksUndoJourney, ThePickedElementToolIsMarked)
{
    openEditor();
    openSceneTool(QStringLiteral("Elements"));
    dragTileTo(QStringLiteral("Red Balloon"), kCatalogueElements, canvasCentre());
    // A marked caption is drawn in full white, the others at 80 percent.
    const auto marked = [this](const QString& tool) {
        QWidget* caption = find(tool.toUpper());
        return caption && brightestIn(rectInWindow(caption)) > 235;
    };
    EXPECT_TRUE(marked(QStringLiteral("Opacity"))) << "the first tool is not marked";
    for (const QString& tool : {QStringLiteral("Shadow"), QStringLiteral("Scale"), QStringLiteral("Opacity")}) {
        click(tool.toUpper());
        settle(0.5);
        EXPECT_TRUE(marked(tool)) << tool.toStdString() << " is not marked after it was picked";
    }
    EXPECT_FALSE(marked(QStringLiteral("Shadow"))) << "an earlier tool stays marked";
}

// Each tool of the element strip is drawn where it lies, so the caption under
// the pointer is the tool a click picks.
TEST_F(SkiesMasksUndoJourney, EachElementToolIsDrawnWhereItIsClicked)
{
    openEditor();
    openSceneTool(QStringLiteral("Elements"));
    dragTileTo(QStringLiteral("Red Balloon"), kCatalogueElements, canvasCentre());
    for (const QString& tool : {QStringLiteral("OPACITY"), QStringLiteral("SCALE"), QStringLiteral("SHADOW"),
                                QStringLiteral("REFLECTION")}) {
        QWidget* caption = find(tool);
        if (!caption)
            continue;
        EXPECT_GT(brightestIn(rectInWindow(caption)), 120)
            << "nothing is drawn where the caption " << tool.toStdString() << " lies";
    }
}

// A balloon cut out of a transparent picture casts its own shape on the
// ground under it: the photo beside the balloon stays as it was, and the
// shadow under it is about as wide as the balloon, not its picture's frame.
TEST_F(SkiesMasksUndoJourney, ABalloonCastsItsOwnShapeOnTheGroundUnderIt)
{
    openEditor();
    openSceneTool(QStringLiteral("Elements"));
    const QImage bare = screen();
    // High in the sky, so that the shadow falls on the bright sky too.
    const QRect canvas = canvasRect();
    dragTileTo(QStringLiteral("Red Balloon"), kCatalogueElements, canvas.center() - QPoint(0, canvas.height() / 4));
    settle(1.0);
    const QImage placed = screen();

    // The balloon's red body, found as the pixels that turned red.
    QRect body;
    for (int y = canvas.top(); y <= canvas.bottom(); ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x) {
            const QRgb now = placed.pixel(x, y), was = bare.pixel(x, y);
            if (qRed(now) - qGreen(now) > 80 && qRed(was) - qGreen(was) < 40)
                body |= QRect(x, y, 1, 1);
        }
    ASSERT_GT(body.width(), 20) << "the balloon did not land on the photo";

    // How much darker the photo became around a point, in grey levels.
    const auto darkening = [&](QPoint at) {
        double sum = 0;
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (!canvas.contains(p))
                    continue;
                // The selection frame's outline is no shadow.
                const QRgb shown = placed.pixel(p);
                if (qGreen(shown) - qRed(shown) > 60 && qBlue(shown) - qRed(shown) > 60)
                    continue;
                sum += qGray(bare.pixel(p)) - qGray(placed.pixel(p));
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    const int middle = body.center().y();
    const int aside = body.width() * 3 / 20;
    EXPECT_LE(darkening(QPoint(body.left() - aside, middle)), 3.0) << "a shadow darkens the photo left of the balloon";
    EXPECT_LE(darkening(QPoint(body.right() + aside, middle)), 3.0) << "a shadow darkens the photo right of the balloon";

    // Under the balloon, off its string, the ground is shaded; further out
    // to the sides it is not.
    double under = 0, outside = 0;
    for (int y = body.bottom() + body.height() / 3; y <= body.bottom() + body.height() * 6 / 5; y += 2) {
        for (const int side : {-1, 1}) {
            under = std::max(under, darkening(QPoint(body.center().x() + side * body.width() / 4, y)));
            outside = std::max(outside, darkening(QPoint(body.center().x() + side * body.width() * 3 / 4, y)));
        }
    }
    EXPECT_GT(under, 10.0) << "the balloon casts no shadow on the ground";
    EXPECT_LE(outside, 3.0) << "the shadow reaches far past the balloon's sides";

    // The shadow handle on the frame's bottom left corner drags the shadow
    // further down: the ground below where it ended darkens.
    QRect frame;
    const QRect around = body.adjusted(-body.width(), -body.height(), body.width(), body.height()) & canvas;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            const QRgb p = placed.pixel(x, y), was = bare.pixel(x, y);
            if (qRed(p) < 90 && qGreen(p) > 190 && qBlue(p) > 190 && qGreen(was) < 190)
                frame |= QRect(x, y, 1, 1);
        }
    ASSERT_GT(frame.width(), body.width()) << "the selected balloon shows no frame";
    const int reach = frame.height() / 2;
    drag(frame.bottomLeft(), frame.bottomLeft() + QPoint(0, reach));
    settle(1.0);
    const QImage longer = screen();
    double deeper = 0;
    for (int y = frame.bottom() + frame.height() / 4; y <= frame.bottom() + reach; y += 2)
        for (const int side : {-1, 1}) {
            const QPoint p(body.center().x() + side * body.width() / 4, y);
            deeper = std::max(deeper, double(qGray(placed.pixel(p)) - qGray(longer.pixel(p))));
        }
    EXPECT_GT(deeper, 10.0) << "dragging the shadow handle down left the shadow where it was";
}

// A catalogue sky covers the photo from edge to edge: no strip of the old
// sky stays at either side. The canvas is zoomed out first so that both
// edges of the photo show beside the tool strips.
TEST_F(SkiesMasksUndoJourney, ACatalogueSkyCoversThePhotoFromEdgeToEdge)
{
    openEditor();
    openSceneTool(QStringLiteral("Skies"));
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    settle(1.0);
    const QImage bare = screen();
    const QRect canvas = canvasRect();
    const QRgb background = bare.pixel(canvas.left() + 2, canvas.center().y());
    const auto isBackground = [&](QPoint p) {
        const QRgb c = bare.pixel(p);
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                   std::abs(qBlue(c) - qBlue(background)) <
               12;
    };
    // The photo's top edge above the middle, then its sides just below it.
    const int middle = canvas.center().x();
    int top = canvas.center().y();
    while (top > canvas.top() && !isBackground(QPoint(middle, top - 1)))
        --top;
    const int row = top + 6;
    int left = middle, right = middle;
    while (left > canvas.left() && !isBackground(QPoint(left - 1, row)))
        --left;
    while (right < canvas.right() && !isBackground(QPoint(right + 1, row)))
        ++right;
    ASSERT_GT(right - left, canvas.width() / 4) << "no photo found on the canvas";

    QWidget* tile = reachTile(QStringLiteral("Golden Sunset"), kCatalogueSkies);
    ASSERT_NE(tile, nullptr);
    clickWidget(tile);
    settle(1.0);
    const QImage withSky = screen();
    const auto changed = [&](QPoint p) {
        const QRgb a = bare.pixel(p), b = withSky.pixel(p);
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    EXPECT_GT(changed(QPoint(left + 3, row)), 30) << "the sky leaves the photo's left edge as it was";
    EXPECT_GT(changed(QPoint(right - 3, row)), 30) << "the sky leaves the photo's right edge as it was";
}

} // namespace
} // namespace journey
