// The canvas keeps to its own area and a timelapse is exported, as a user
// reaches them from the window the program opens: a catalogue sky, which
// reaches above the photo, and a lens flare leave the top toolbar as it
// was; the video sky
// exported through Save › EXPORT TIMELAPSE › EXPORT writes a movie whose
// frames, read back with the program's own video reader, have even sizes,
// no black columns at their edges, a sky that moves and water that moves
// with it.
#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "app/Application.h"
#include "editor/drop/DragSupport.h"
#include "media/AnimationFrameOrder.h"
#include "platform/files/Folders.h"
#include "platform/media/VideoReader.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QWindow>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

namespace journey {
namespace {

const QStringList kTimelapseSkies = {
    QStringLiteral("Golden Sunset"), QStringLiteral("Fire Sky"),     QStringLiteral("Summer Blue"),
    QStringLiteral("Cotton Clouds"), QStringLiteral("Clear Morning"), QStringLiteral("Storm Front"),
    QStringLiteral("Thunderhead"),   QStringLiteral("Starry Night"),  QStringLiteral("Milky Way"),
    QStringLiteral("Drifting Clouds"), QStringLiteral("Pink Dusk"),   QStringLiteral("Moody Grey"),
    QStringLiteral("Blue Hour")};

// Mean brightness of one column of `picture` between rows `top` and `bottom`.
double timelapseColumnBrightness(const QImage& picture, int column, int top, int bottom)
{
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        sum += qGray(picture.pixel(column, y));
    return sum / std::max(1, bottom - top);
}

// Mean difference (0…255 per channel) of row `y` of two equally sized pictures.
double rowDifference(const QImage& a, const QImage& b, int y)
{
    double total = 0;
    for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return total / (3.0 * std::max(1, a.width()));
}

class CanvasAndTimelapseJourney : public JourneyTest {
protected:
    void openSkies()
    {
        reachSceneTool(QStringLiteral("Skies"));
        click(QStringLiteral("Skies"));
        settle(1.0);
    }

    // The sky tile `name`, scrolled into view with the wheel over its neighbours.
    QWidget* reachSkyTile(const QString& name) { return reachLibraryTile(name, kTimelapseSkies); }

    // The top toolbar's pixels that none of its buttons or labels covers:
    // what lies under it shows there when anything does.
    QList<QPoint> toolbarGround(const QWidget* toolbar) const
    {
        const QRect area = rectInWindow(toolbar).intersected(window().rect());
        QRegion ground(area);
        // Its buttons and labels are left out; its ground (a backdrop as
        // large as the toolbar) is what is looked at.
        for (const QWidget* child : toolbar->findChildren<QWidget*>())
            if (child->isVisible() && rectInWindow(child) != rectInWindow(toolbar))
                ground -= rectInWindow(child).adjusted(-2, -2, 2, 2);
        QList<QPoint> points;
        for (const QRect& part : ground)
            for (int y = part.top(); y <= part.bottom(); y += 2)
                for (int x = part.left(); x <= part.right(); x += 2)
                    points.append(QPoint(x, y));
        return points;
    }

    static int changedPoints(const QImage& before, const QImage& after, const QList<QPoint>& ground)
    {
        int changed = 0;
        for (const QPoint& point : ground) {
            const QRgb a = before.pixel(point);
            const QRgb b = after.pixel(point);
            changed +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 12;
        }
        return changed;
    }

    // Points (every third) of the canvas's shown area that lie beside the
    // photo, clear of its edge.
    QList<QPoint> besideThePhoto() const
    {
        auto* host = window().findChild<QAbstractScrollArea*>(QStringLiteral("imageContainerView"));
        if (!host)
            return {};
        const QRect whole = rectInWindow(host);
        const QRegion mask = host->viewport()->mask();
        const QRect shown =
            mask.isEmpty() ? whole : mask.boundingRect().translated(whole.topLeft()).intersected(whole);
        const QRect photo = photoRect().adjusted(-3, -3, 3, 3);
        QList<QPoint> points;
        for (int y = shown.top(); y <= shown.bottom(); y += 3)
            for (int x = shown.left(); x <= shown.right(); x += 3)
                if (!photo.contains(x, y))
                    points.append(QPoint(x, y));
        return points;
    }

    // The export picker the program shows once the movie is written.
    static QFileDialog* shownSavePicker()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
};

TEST_F(CanvasAndTimelapseJourney, ACatalogueSkyAndAFlareLeaveTheTopToolbarAsItWas)
{
    openEditor();
    QWidget* undo = find(QStringLiteral("Undo"));
    ASSERT_TRUE(undo);
    const QWidget* toolbar = undo->parentWidget();
    ASSERT_TRUE(toolbar);
    openSkies();
    const QList<QPoint> ground = toolbarGround(toolbar);
    ASSERT_GT(ground.size(), 100);
    const QImage before = screen();

    QWidget* tile = reachSkyTile(QStringLiteral("Golden Sunset"));
    ASSERT_TRUE(tile);
    const QImage photoBefore = canvasPicture();
    clickWidget(tile);
    settle(1.5);
    ASSERT_GT(meanDifference(photoBefore, canvasPicture()), 1.0) << "the sky did not land on the photo";

    EXPECT_EQ(changedPoints(before, screen(), ground), 0) << "the sky shows through the top toolbar";

    // A lens flare's streaks reach across the canvas, and stay off the toolbar too.
    reachSceneTool(QStringLiteral("LensFlares"));
    click(QStringLiteral("LensFlares"));
    settle(1.0);
    const QImage photoWithSky = canvasPicture();
    // Dropped high on the photo, so that its streaks reach for the toolbar.
    const QRect canvas = canvasRect();
    dragLibraryTileTo(QStringLiteral("ORVINE1"), QPoint(canvas.center().x(), canvas.top() + canvas.height() / 6));
    settle(1.5);
    ASSERT_GT(meanDifference(photoWithSky, canvasPicture()), 0.1) << "the flare did not land on the photo";
    EXPECT_EQ(changedPoints(before, screen(), ground), 0) << "the flare shows through the top toolbar";
}

TEST_F(CanvasAndTimelapseJourney, ASkyAndAFlareShowOnlyOverThePhoto)
{
    openEditor();
    openSkies();
    const QList<QPoint> beside = besideThePhoto();
    ASSERT_GT(beside.size(), 1000) << "the photo fills the canvas area";
    QImage before = screen();
    QWidget* tile = reachSkyTile(QStringLiteral("Golden Sunset"));
    ASSERT_TRUE(tile);
    const QImage photoBefore = photoPicture();
    clickWidget(tile);
    settle(1.5);
    ASSERT_GT(meanDifference(photoBefore, photoPicture()), 1.0) << "the sky did not land on the photo";
    // The sky's selection frame may show beside the photo; the sky may not.
    EXPECT_LT(changedPoints(before, screen(), beside), beside.size() / 50)
        << "the sky shows beside the photo";

    // A flare near the photo's left edge throws its streaks past it.
    reachSceneTool(QStringLiteral("LensFlares"));
    click(QStringLiteral("LensFlares"));
    settle(1.0);
    const QList<QPoint> besideNow = besideThePhoto();
    ASSERT_GT(besideNow.size(), 1000);
    before = screen();
    const QImage photoWithSky = photoPicture();
    dragLibraryTileTo(QStringLiteral("ORVINE1"), photoPoint(0.12, 0.45));
    settle(1.5);
    ASSERT_GT(meanDifference(photoWithSky, photoPicture()), 0.1) << "the flare did not land on the photo";
    EXPECT_LT(changedPoints(before, screen(), besideNow), besideNow.size() / 30)
        << "the flare's streaks show beside the photo";
}

TEST_F(CanvasAndTimelapseJourney, ATimelapseExportWritesEvenFramesWithAMovingSky)
{
    openEditor();
    openSkies();
    QWidget* tile = reachSkyTile(QStringLiteral("Drifting Clouds"));
    ASSERT_TRUE(tile);
    clickWidget(tile);
    settle(1.5);
    // Water under the moving sky.
    reachSceneTool(QStringLiteral("Water"));
    click(QStringLiteral("Water"));
    settle(1.0);
    click(QStringLiteral("Ocean Waves"));
    settle(2.0);

    click(QStringLiteral("Save"));
    settle(1.0);
    click(QStringLiteral("EXPORT TIMELAPSE"));
    settle(1.0);
    click(QStringLiteral("EXPORT"));
    for (int turn = 0; turn < 240 && !shownSavePicker(); ++turn)
        settle(0.25);
    ASSERT_TRUE(shownSavePicker()) << "the export never offered its movie";

    // The dialog proposes the movie's own file, under the picture's name.
    const QStringList proposed = shownSavePicker()->selectedFiles();
    ASSERT_EQ(proposed.size(), 1);
    const QString name = QFileInfo(proposed.first()).fileName();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".mp4"))) << name.toStdString();
    EXPECT_NE(name, QStringLiteral("KestruneExport.mp4"));
    const QString movie =
        QDir(services().folders().caches()).filePath(QStringLiteral("Export/") + name);
    ASSERT_TRUE(QFileInfo::exists(movie)) << movie.toStdString();
    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(movie));
    QList<QImage> frames;
    for (int written : {0, 12, 24, 36}) {
        // The sheet's rate as written; the reader only needs the frame's own time base.
        std::optional<QImage> frame;
        for (int rate : {10, 20}) {
            frame = reader.frameAt(platform::media::MediaTime{media::AnimationFrameOrder::presentationTime(written),
                                                              rate});
            if (frame)
                break;
        }
        ASSERT_TRUE(frame) << "no frame " << written;
        frames.append(frame->convertToFormat(QImage::Format_RGB32));
    }
    const QImage& first = frames.first();
    EXPECT_EQ(first.width() % 2, 0);
    EXPECT_EQ(first.height() % 2, 0);
    const int rows = first.height();
    for (const QImage& frame : frames) {
        ASSERT_EQ(frame.size(), first.size());
        for (int column : {0, frame.width() - 1}) {
            const int inside = column == 0 ? 4 : frame.width() - 5;
            const double edge = timelapseColumnBrightness(frame, column, rows / 10, rows * 9 / 10);
            const double next = timelapseColumnBrightness(frame, inside, rows / 10, rows * 9 / 10);
            EXPECT_GT(edge, next * 0.6) << "a dark column at x = " << column;
        }
    }
    // The sky drifts: its part of the picture changes from frame to frame.
    const QRect sky(0, 0, first.width(), rows / 3);
    EXPECT_GT(meanDifference(first.copy(sky), frames.last().copy(sky)), 0.5) << "the sky stands still in the movie";
    // The photo's water mirrors each frame's sky: it moves with it.
    const QRect water(0, rows * 3 / 4, first.width(), rows / 5);
    EXPECT_GT(meanDifference(first.copy(water), frames.last().copy(water)), 0.5)
        << "the water is one still picture in every frame";

    key(Qt::Key_Escape);
    settle(2.0);
}

// The video sky's clip is wider than its still: once it plays, its frames
// cover the rows of the photo the still covered, with no band of the photo
// left inside the sky's frame.
TEST_F(CanvasAndTimelapseJourney, AVideoSkyCoversItsWholeFrameOnceItPlays)
{
    openEditor();
    openSkies();
    const QImage photo = photoPicture();
    QWidget* tile = reachSkyTile(QStringLiteral("Drifting Clouds"));
    ASSERT_TRUE(tile);
    clickWidget(tile);
    settle(1.5);
    const QImage still = photoPicture();
    ASSERT_EQ(still.size(), photo.size());
    // The sky's frame: the rows of the photo its still changed.
    QList<int> skyRows;
    for (int y = 0; y < still.height(); ++y)
        if (rowDifference(photo, still, y) > 6)
            skyRows << y;
    ASSERT_GT(skyRows.size(), still.height() / 5) << "the sky did not land on the photo";

    // It plays: the arrow keys step it, and so do presses on the sky video
    // slider's track beside its handle.
    for (int press = 0; press < 3; ++press) {
        key(Qt::Key_Right);
        settle(0.5);
    }
    QWidget* bar = find(QStringLiteral("Sky Video"));
    ASSERT_TRUE(bar);
    for (int press = 0; press < 3; ++press) {
        clickWidget(bar, QPoint(bar->width() * 3 / 4, bar->height() / 2));
        settle(0.5);
    }
    settle(1.0);
    const QImage played = photoPicture();
    ASSERT_GT(meanDifference(still, played), 0.5) << "the sky did not play";

    QList<int> photoRows;
    for (int y : skyRows)
        if (rowDifference(photo, played, y) < 2)
            photoRows << y;
    EXPECT_LE(photoRows.size(), 1) << "the photo shows through " << photoRows.size() << " rows of the sky's frame, from "
                                   << (photoRows.isEmpty() ? -1 : photoRows.first()) << " of " << played.height();
}

} // namespace
} // namespace journey
