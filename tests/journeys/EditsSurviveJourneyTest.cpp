// Edits that survive what a user does next, on photos imported from the
// photo library through the home sheet (each import is a project of its
// own): a grading made after a layer came and went is there when the
// program starts again; a graded project keeps its grading when another
// project is opened from the PROJECTS tab and it is opened again; a preset
// taken back with Undo leaves the saved project's thumbnail as the canvas
// shows it, not with the preset's look.
#include "journeys/BackendJourney.h"

#include "app/Application.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QColor>

namespace journey {
namespace {

// How colourful a picture is: the mean HSV saturation (0…255) of `area`,
// the whole picture when empty.
double colourfulness(const QImage& picture, QRect area = {})
{
    if (picture.isNull())
        return -1;
    if (area.isEmpty())
        area = picture.rect();
    double total = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) {
            total += picture.pixelColor(x, y).hsvSaturation();
            ++count;
        }
    return total / std::max(count, 1);
}

// The middle of the photo, away from where elements and their frames meet its edges.
QRect photoMiddle(const QImage& photo)
{
    return QRect(photo.width() / 4, photo.height() / 4, photo.width() / 2, photo.height() / 2);
}

class EditsSurviveJourney : public BackendJourney {
protected:
    void choosePreset(const QString& category, const QString& preset)
    {
        click(QStringLiteral("Filters"));
        click(category);
        click(preset);
        settle(2.0);
    }

    // The project of the PROJECTS tab whose tile scores highest, opened in
    // the editor through its pager's Edit.
    void editProjectFromProjectsTab(const std::function<double(const QImage& tile)>& score)
    {
        openHomeSheet();
        clickTab(QStringLiteral("PROJECTS"));
        settle(1.0);
        ProjectsGrid* grid = projectsGrid();
        ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
        const QList<QRectF> tiles = grid->placement().tiles;
        ASSERT_FALSE(tiles.isEmpty()) << "the PROJECTS tab shows no project";
        const QImage shown = grid->grab().toImage();
        int best = 0;
        for (int i = 1; i < tiles.size(); ++i)
            if (score(shown.copy(tiles[i].toRect())) > score(shown.copy(tiles[best].toRect())))
                best = i;
        clickWidget(grid, tiles[best].center().toPoint());
        ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("Edit")) != nullptr; }, 10))
            << "the pager shows no Edit";
        clickButton(QStringLiteral("Edit"));
        settle(2.0);
    }

    QImage canvasMiddle() const
    {
        const QImage photo = photoPicture();
        return photo.copy(photoMiddle(photo));
    }
};

// Red and green photos, told apart by their thumbnails.
double redness(const QImage& tile)
{
    double total = 0;
    for (int y = 0; y < tile.height(); y += 4)
        for (int x = 0; x < tile.width(); x += 4) {
            const QColor c = tile.pixelColor(x, y);
            total += c.red() - c.green();
        }
    return total;
}

double lessRed(const QImage& tile) { return -redness(tile); }

TEST_F(EditsSurviveJourney, TheLastGradingComesBackAfterAQuitOnceALayerCameAndWent)
{
    addLibraryPicture(QColor(40, 90, 160), QColor(230, 180, 40));
    openEditor();
    openHomeSheet();
    importNewestLibraryPicture();
    const QImage photo = canvasMiddle();

    // A first grading, saved.
    choosePreset(QStringLiteral("NEON"), QStringLiteral("Neon Night"));
    const QImage firstGrading = canvasMiddle();
    ASSERT_GT(meanDifference(photo, firstGrading), 2.0) << "the first preset left the photo as it was";
    click(QStringLiteral("Save"));
    settle(1.0);
    click(QStringLiteral("CANCEL"));
    settle(1.0);

    // A sky comes and goes.
    reachSceneTool(QStringLiteral("Skies"));
    click(QStringLiteral("Skies"));
    settle(1.0);
    const QImage withoutSky = canvasMiddle();
    click(QStringLiteral("Golden Sunset"));
    settle(1.0);
    ASSERT_GT(meanDifference(withoutSky, canvasMiddle()), 1.0) << "the sky did not land on the photo";
    click(QStringLiteral("Undo"));
    settle(1.0);
    ASSERT_LT(meanDifference(withoutSky, canvasMiddle()), 1.0) << "the sky stayed after Undo";

    // The last grading.
    choosePreset(QStringLiteral("B&W"), QStringLiteral("Noir"));
    const QImage lastGrading = canvasMiddle();
    ASSERT_LT(colourfulness(lastGrading), 0.3 * colourfulness(firstGrading)) << "Noir did not grey the photo";

    restartProgram();
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(2.0);

    const QImage restarted = canvasMiddle();
    EXPECT_LT(meanDifference(lastGrading, restarted), 3.0) << "the canvas after the restart is not the one left";
    EXPECT_LT(colourfulness(restarted), 0.3 * colourfulness(firstGrading))
        << "the first grading came back instead of the last";
}

TEST_F(EditsSurviveJourney, AGradedProjectKeepsItsGradingWhenAnotherProjectIsOpenedFromTheProjectsTab)
{
    openEditor();
    // Two projects: a red photo, then a green one, which stays open.
    addLibraryPicture(QColor(190, 40, 40), QColor(230, 120, 60));
    openHomeSheet();
    importNewestLibraryPicture();
    addLibraryPicture(QColor(40, 170, 60), QColor(120, 220, 90));
    openHomeSheet();
    importNewestLibraryPicture();
    const QImage green = canvasMiddle();
    ASSERT_GT(lessRed(green), 0) << "the green photo is not on the canvas";

    choosePreset(QStringLiteral("B&W"), QStringLiteral("Noir"));
    const QImage graded = canvasMiddle();
    ASSERT_LT(colourfulness(graded), 0.3 * colourfulness(green)) << "Noir did not grey the photo";

    // The red project, opened from the PROJECTS tab.
    editProjectFromProjectsTab(redness);
    ASSERT_GT(redness(canvasMiddle()), 0) << "the red project did not open";

    // The graded project again: the one that is not red.
    editProjectFromProjectsTab(lessRed);
    const QImage reopened = canvasMiddle();
    EXPECT_LT(colourfulness(reopened), 0.3 * colourfulness(green)) << "the grading was dropped";
    EXPECT_LT(meanDifference(graded, reopened), 3.0) << "the reopened project is not the one left";
}

TEST_F(EditsSurviveJourney, AfterAPresetIsUndoneTheSavedThumbnailShowsTheCanvasNotThePreset)
{
    addLibraryPicture(QColor(40, 90, 160), QColor(230, 180, 40));
    openEditor();
    openHomeSheet();
    importNewestLibraryPicture();
    const QImage photo = canvasMiddle();

    choosePreset(QStringLiteral("B&W"), QStringLiteral("Noir"));
    ASSERT_LT(colourfulness(canvasMiddle()), 0.3 * colourfulness(photo)) << "Noir did not grey the photo";
    click(QStringLiteral("Undo"));
    settle(2.0);
    const QImage undone = photoPicture();
    EXPECT_GT(colourfulness(undone.copy(photoMiddle(undone))), 0.8 * colourfulness(photo))
        << "the photo stayed grey after Undo";

    click(QStringLiteral("Save"));
    settle(1.0);
    click(QStringLiteral("CANCEL"));
    settle(1.0);

    // The thumbnail the save wrote into the open project.
    const QStringList packages = QDir(env.services().folders().documents())
                                     .entryList({QStringLiteral("*.vlm")}, QDir::Dirs | QDir::Files, QDir::Time);
    ASSERT_EQ(packages.size(), 1);
    PDLDocument document(QDir(env.services().folders().documents()).filePath(packages.first()));
    ASSERT_TRUE(document.open());
    const std::shared_ptr<PDLMetadata> metadata = document.metadata();
    document.close();
    ASSERT_TRUE(metadata);
    ASSERT_FALSE(metadata->thumbnail.isNull());
    const double thumbnail = colourfulness(metadata->thumbnail);
    const double canvas = colourfulness(undone.copy(photoMiddle(undone)));
    EXPECT_GT(thumbnail, 0.6 * colourfulness(photo)) << "the thumbnail has the preset's look";
    EXPECT_NEAR(thumbnail, canvas, 0.25 * canvas) << "the thumbnail does not look like the canvas";
}

// Undo and Redo take clicks exactly while there is something to take back
// or bring again: not on a fresh start, and not once a new photo replaced
// the canvas, whatever was undone before.
TEST_F(EditsSurviveJourney, UndoAndRedoAreOffWhenThereIsNothingToTakeBack)
{
    addLibraryPicture(QColor(40, 90, 160), QColor(230, 180, 40));
    openEditor();
    const auto enabled = [this](const QString& label) {
        QWidget* button = findReachable(label);
        return button && button->isEnabled();
    };
    EXPECT_FALSE(enabled(QStringLiteral("Undo"))) << "Undo is on at the start";
    EXPECT_FALSE(enabled(QStringLiteral("Redo"))) << "Redo is on at the start";

    choosePreset(QStringLiteral("B&W"), QStringLiteral("Noir"));
    ASSERT_TRUE(enabled(QStringLiteral("Undo"))) << "the preset gave nothing to undo";
    click(QStringLiteral("Undo"));
    settle(1.0);
    ASSERT_TRUE(enabled(QStringLiteral("Redo"))) << "the undone preset gave nothing to redo";

    openHomeSheet();
    importNewestLibraryPicture();
    EXPECT_FALSE(enabled(QStringLiteral("Undo"))) << "Undo is on for a new photo";
    EXPECT_FALSE(enabled(QStringLiteral("Redo"))) << "Redo is on for a new photo";
}

// Water on a photo without layers, saved: after the program starts again
// the canvas shows it as it was left, without a touch on the water tools.
TEST_F(EditsSurviveJourney, SavedWaterOnAPhotoWithoutLayersIsThereAfterARestart)
{
    addLibraryPicture(QColor(40, 90, 160), QColor(230, 180, 40));
    openEditor();
    openHomeSheet();
    importNewestLibraryPicture();
    const QImage dry = photoPicture();

    reachSceneTool(QStringLiteral("Water"));
    click(QStringLiteral("Water"));
    settle(1.0);
    click(QStringLiteral("Ocean Waves"));
    settle(2.0);
    const QImage wet = photoPicture();
    ASSERT_GT(meanDifference(dry, wet), 2.0) << "the water did not show on the photo";

    click(QStringLiteral("Save"));
    settle(1.0);
    click(QStringLiteral("CANCEL"));
    settle(1.0);

    restartProgram();
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(2.0);

    const QImage restarted = photoPicture();
    ASSERT_EQ(restarted.size(), wet.size());
    // The lower part of the photo, where the water lies.
    const QRect water(0, wet.height() * 3 / 4, wet.width(), wet.height() / 4);
    EXPECT_LT(meanDifference(wet.copy(water), restarted.copy(water)), 3.0)
        << "the water after the restart is not the water left";
    EXPECT_GT(meanDifference(dry.copy(water), restarted.copy(water)), 2.0) << "the water is gone after the restart";
}

} // namespace
} // namespace journey
