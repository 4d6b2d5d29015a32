// Damaged projects as a user meets them after a restart: three photos
// imported through the home sheet are three projects; while the program is
// quit, one project's small list record is cut to nothing and another's
// photo record is cut short. After the restart both are still in the home
// sheet's recent row and in the PROJECTS tab; the first opens with its photo
// (its list record rebuilt from the photo record), the second says from
// either road that it can't be opened.
#include "journeys/BackendJourney.h"

#include "app/Application.h"
#include "browse/home/HomeRecentProjectsRow.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace journey {
namespace {

// How much redder than green a picture is (negative: greener).
double redness(const QImage& picture)
{
    double total = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            const QColor c = picture.pixelColor(x, y);
            total += c.red() - c.green();
        }
    return total / std::max(1, (picture.width() / 4) * (picture.height() / 4));
}

// How much bluer than red and green.
double blueness(const QImage& picture)
{
    double total = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            const QColor c = picture.pixelColor(x, y);
            total += c.blue() - std::max(c.red(), c.green());
        }
    return total / std::max(1, (picture.width() / 4) * (picture.height() / 4));
}

class DamagedProjectsJourney : public BackendJourney {
protected:
    // The project packages, oldest first (each import is newer than the last).
    QStringList packagesOldestFirst()
    {
        QDir documents(env.services().folders().documents());
        QStringList paths;
        for (const QFileInfo& info :
             documents.entryInfoList({QStringLiteral("*.vlm")}, QDir::Dirs, QDir::Time | QDir::Reversed))
            paths.append(info.absoluteFilePath());
        return paths;
    }

    // The recent row of the home sheet, when it shows.
    HomeRecentProjectsRow* recentRow() const
    {
        for (HomeRecentProjectsRow* row : window().findChildren<HomeRecentProjectsRow*>())
            if (row->isVisible())
                return row;
        return nullptr;
    }

    // The squares of the recent row that show a picture, as shown.
    QList<QImage> recentSquares(HomeRecentProjectsRow* row) const
    {
        QList<QImage> squares;
        const QImage shown = row->grab().toImage();
        for (int i = 0;; ++i) {
            const QRect cell = row->cellRect(i).toRect();
            if (cell.isEmpty() || !row->rect().contains(cell.center()))
                break;
            squares.append(shown.copy(cell.adjusted(8, 8, -8, -8)));
        }
        return squares;
    }

    // The recent row's square that scores highest.
    int bestSquare(HomeRecentProjectsRow* row, const std::function<double(const QImage&)>& score) const
    {
        const QList<QImage> squares = recentSquares(row);
        int best = -1;
        for (int i = 0; i < squares.size(); ++i)
            if (best < 0 || score(squares[i]) > score(squares[best]))
                best = i;
        return best;
    }

    QImage canvasMiddle() const
    {
        const QImage photo = photoPicture();
        return photo.copy(photo.width() / 4, photo.height() / 4, photo.width() / 2, photo.height() / 2);
    }

    static void cut(const QString& file, qint64 size)
    {
        ASSERT_GT(QFileInfo(file).size(), size) << file.toStdString();
        ASSERT_TRUE(QFile::resize(file, size)) << file.toStdString();
    }
};

TEST_F(DamagedProjectsJourney, DamagedProjectsStayListedAndSaySoOnEveryRoad)
{
    openEditor();
    // A red project, a green one and a blue one, which stays open.
    addLibraryPicture(QColor(200, 40, 40), QColor(230, 90, 70));
    openHomeSheet();
    importNewestLibraryPicture();
    addLibraryPicture(QColor(40, 180, 60), QColor(110, 220, 90));
    openHomeSheet();
    importNewestLibraryPicture();
    addLibraryPicture(QColor(40, 60, 200), QColor(80, 110, 230));
    openHomeSheet();
    importNewestLibraryPicture();
    const QStringList packages = packagesOldestFirst();
    ASSERT_EQ(packages.size(), 3);

    // The red project's list record emptied, the green one's photo record
    // cut short, as a full disk or a half-copied folder leaves them.
    cut(packages[0] + QStringLiteral("/photo.metadata"), 0);
    cut(packages[1] + QStringLiteral("/photo.data"), 500);
    restartProgram();
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(2.0);

    // Every project is in the recent row.
    openHomeSheet();
    HomeRecentProjectsRow* row = recentRow();
    ASSERT_NE(row, nullptr) << "the home sheet shows no recent row";
    ASSERT_EQ(recentSquares(row).size(), 3) << "a damaged project left the recent row";

    // The green project: the alert says it can't be opened, and OK closes it.
    const int green = bestSquare(row, [](const QImage& square) { return -redness(square) - blueness(square); });
    ASSERT_GE(green, 0);
    const QImage before = canvasMiddle();
    clickWidget(row, row->cellRect(green).center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("This project can't be opened")); }, 10))
        << "opening the damaged project from the recent row said nothing";
    click(QStringLiteral("OK"));
    settle(1.0);
    EXPECT_EQ(findReachable(QStringLiteral("This project can't be opened")), nullptr);
    EXPECT_LT(meanDifference(before, canvasMiddle()), 1.0) << "the damaged project changed the canvas";

    // The red project opens with its photo.
    row = recentRow();
    ASSERT_NE(row, nullptr) << "the home sheet closed";
    const int red = bestSquare(row, redness);
    ASSERT_GE(red, 0);
    ASSERT_GT(redness(recentSquares(row)[red]), 30) << "the rebuilt project shows no picture of its photo";
    clickWidget(row, row->cellRect(red).center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return redness(canvasMiddle()) > 50; }, 10))
        << "the project with the rebuilt list record did not open";
    // Its list record is whole again on disk.
    {
        PDLDocument document(packages[0]);
        ASSERT_TRUE(document.open());
        ASSERT_TRUE(document.metadata());
        EXPECT_FALSE(document.metadata()->thumbnail.isNull());
    }

    // The PROJECTS tab lists all three; the green one's pager says it can't be opened.
    openHomeSheet();
    clickTab(QStringLiteral("PROJECTS"));
    settle(1.0);
    ProjectsGrid* grid = projectsGrid();
    ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
    const QList<QRectF> tiles = grid->placement().tiles;
    ASSERT_EQ(tiles.size(), 3) << "a damaged project left the PROJECTS tab";
    const QImage shown = grid->grab().toImage();
    int greenTile = 0;
    for (int i = 1; i < tiles.size(); ++i) {
        const auto greenness = [](const QImage& tile) { return -redness(tile) - blueness(tile); };
        if (greenness(shown.copy(tiles[i].toRect())) > greenness(shown.copy(tiles[greenTile].toRect())))
            greenTile = i;
    }
    clickWidget(grid, tiles[greenTile].center().toPoint());
    EXPECT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("This project can't be opened")); }, 10))
        << "the pager of the damaged project said nothing";
}

} // namespace
} // namespace journey
