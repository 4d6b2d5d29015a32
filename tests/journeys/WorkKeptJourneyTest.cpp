// Work a user does is kept where it belongs: grading or a layer put on the
// opening picture becomes a project on Save and before a photo imported
// through the home sheet takes the canvas (an untouched opening picture
// makes none), a photo opened after a prompted project keeps its own empty
// prompt through a restart, and a duplicated layer keeps its blend mode.
#include "journeys/BackendJourney.h"

#include "ai/image/KestruneControllerOutputView.h"
#include "app/Application.h"
#include "model/OEImageProperties.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

namespace journey {
namespace {

class WorkKeptJourney : public BackendJourney {
protected:
    QStringList packages()
    {
        const QDir documents(env.services().folders().documents());
        QStringList paths;
        for (const QString& name : documents.entryList({QStringLiteral("*.vlm")}, QDir::Dirs | QDir::Files))
            paths.append(documents.filePath(name));
        return paths;
    }

    // The home sheet's import area, then the photo at `path` through the
    // picker's Files tab; the editor shows it as a new project.
    void openPhotoFile(const QString& path)
    {
        const int before = projectPackages();
        reachSceneTool(QStringLiteral("Home"));
        click(QStringLiteral("Home"));
        settle(1.0);
        click(QStringLiteral("Drop an Image or Click to Import"));
        settle(1.0);
        pickFile(path);
        ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; }, 10))
            << "the opened photo made no project (on top: " << topmostScreen().toStdString() << ")";
        settle(1.0);
    }

    void choosePreset(const QString& category, const QString& preset)
    {
        click(QStringLiteral("Filters"));
        click(category);
        click(preset);
        settle(2.0);
    }

    // The save dialog Ctrl+S brings up, closed with its CANCEL.
    void saveWithTheKeys()
    {
        key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("CANCEL")) != nullptr; }, 10))
            << "Save showed no save dialog";
        click(QStringLiteral("CANCEL"));
        settle(1.0);
    }

    // The package whose photo is the one in `path`, by its size; empty when none.
    QString packageOfPhoto(const QString& path)
    {
        const QSize size = QImage(path).size();
        for (const QString& package : packages()) {
            PDLDocument document(package);
            if (document.open() && document.data() && document.data()->photo.size() == size)
                return package;
        }
        return {};
    }

    void clickBesideLayersPanel()
    {
        const QRect photo = photoRect();
        clickWidget(&window(), QPoint(photo.left() + 10, photo.bottom() + 20));
        settle(1.0);
        ASSERT_FALSE(findReachable(QStringLiteral("More options: Duplicate and Delete")))
            << "the layers panel stayed";
    }

    static bool mostlyGrey(const QImage& picture)
    {
        int coloured = 0;
        int count = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4) {
                coloured += picture.pixelColor(x, y).hsvSaturation() > 40;
                ++count;
            }
        return count > 0 && coloured < count / 20;
    }
};

TEST_F(WorkKeptJourney, SaveMakesAProjectOfTheGradedOpeningPicture)
{
    openEditor();
    ASSERT_EQ(projectPackages(), 0);
    choosePreset(QStringLiteral("B&W"), QStringLiteral("Noir"));
    ASSERT_TRUE(mostlyGrey(photoPicture())) << "Noir did not grey the opening picture";

    saveWithTheKeys();
    ASSERT_EQ(projectPackages(), 1) << "Save kept no project of the graded opening picture";
    PDLDocument document(packages().first());
    ASSERT_TRUE(document.open());
    EXPECT_TRUE(mostlyGrey(document.metadata()->thumbnail)) << "the project's thumbnail is not the graded canvas";

    // The project is listed, and a restart shows it.
    chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
    settle(1.0);
    clickTab(QStringLiteral("PROJECTS"));
    settle(1.0);
    ProjectsGrid* grid = projectsGrid();
    ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
    EXPECT_EQ(grid->placement().tiles.size(), 1);
    clickTab(QStringLiteral("HOME"));
    settle(1.0);
    click(QStringLiteral("Close"));
    settle(1.0);

    restartProgram();
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(2.0);
    EXPECT_TRUE(mostlyGrey(photoPicture())) << "after a restart the canvas is not the saved project";
    EXPECT_EQ(projectPackages(), 1);
}

TEST_F(WorkKeptJourney, APhotoOpenedOverALayeredOpeningPictureKeepsTheLayeredOneAsAProject)
{
    openEditor();
    reachSceneTool(QStringLiteral("Skies"));
    click(QStringLiteral("Skies"));
    settle(1.0);
    click(QStringLiteral("Golden Sunset"));
    settle(1.0);

    const QString photo = photoOnDisk(QStringLiteral("lake.png"), QColor(40, 90, 160), QColor(230, 180, 40));
    openPhotoFile(photo);
    ASSERT_EQ(projectPackages(), 2) << "the layered opening picture was not kept before the photo replaced it";
    const QString opened = packageOfPhoto(photo);
    ASSERT_FALSE(opened.isEmpty()) << "no project holds the opened photo";
    for (const QString& package : packages()) {
        if (package == opened)
            continue;
        PDLDocument document(package);
        ASSERT_TRUE(document.open());
        EXPECT_TRUE(document.data()->stateData.has_value()) << "the kept project lost its sky";
    }
}

TEST_F(WorkKeptJourney, AnUntouchedOpeningPictureMakesNoProjectWhenAPhotoIsOpened)
{
    openEditor();
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("CANCEL")) != nullptr; }, 10));
    click(QStringLiteral("CANCEL"));
    settle(1.0);
    EXPECT_EQ(projectPackages(), 0) << "Save made a project of the untouched opening picture";

    const QString photo = photoOnDisk(QStringLiteral("lake.png"), QColor(40, 90, 160), QColor(230, 180, 40));
    openPhotoFile(photo);
    EXPECT_EQ(projectPackages(), 1);
    EXPECT_FALSE(packageOfPhoto(photo).isEmpty());
}

// A picture made from a prompt and opened with Edit, then a photo from a
// file: after a restart and another project opened from PROJECTS, the
// photo's project still has no prompt, in its metadata and its grading.
TEST_F(WorkKeptJourney, APhotoOpenedAfterAPromptedProjectHasNoPromptAfterARestart)
{
    openEditor();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Explore\u2026"));
    settle(1.0);
    click(QStringLiteral("IMAGE"));
    settle(1.0);
    const QString prompt = QStringLiteral("a red kite over green hills");
    clickPromptAndType(prompt);
    const int before = projectPackages();
    scrollTo(QStringLiteral("CREATE IMAGE"));
    clickButton(QStringLiteral("CREATE IMAGE"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; })) << "no project was made";
    settle(1.0);
    // The picture shown on the screen opens its viewer, whose Edit opens the project.
    QWidget* top = platform::ui::Presenter::topmostPresented(&window());
    ASSERT_NE(top, nullptr);
    KestruneControllerOutputView* output = nullptr;
    for (auto* view : top->findChildren<KestruneControllerOutputView*>())
        if (view->isVisible() && !view->image().isNull() && (!output || view->height() > output->height()))
            output = view;
    ASSERT_NE(output, nullptr) << "the image screen shows no picture";
    // Its upper part shows whatever the sheet's height.
    clickWidget(output, QPoint(output->width() / 2, std::min(output->height() / 2, 120)));
    ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("OrvineImageHost"); }))
        << "the picture opened no viewer (on top: " << topmostScreen().toStdString() << ")";
    clickButton(QStringLiteral("Edit"));
    ASSERT_TRUE(settleUntil([&] { return topmostScreen().isEmpty(); }, 10))
        << "Edit left " << topmostScreen().toStdString() << " on top";
    settle(1.0);

    const QString photo = photoOnDisk(QStringLiteral("lake.png"), QColor(40, 90, 160), QColor(230, 180, 40));
    openPhotoFile(photo);
    const QString photoProject = packageOfPhoto(photo);
    ASSERT_FALSE(photoProject.isEmpty()) << "no project holds the opened photo";

    restartProgram();
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(2.0);
    // Another project opened from PROJECTS saves the one on the canvas first.
    chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
    settle(1.0);
    clickTab(QStringLiteral("PROJECTS"));
    settle(1.0);
    ProjectsGrid* grid = projectsGrid();
    ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
    ASSERT_GE(grid->placement().tiles.size(), 2);
    clickWidget(grid, grid->placement().tiles.last().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("Edit")) != nullptr; }, 10))
        << "the pager shows no Edit";
    clickButton(QStringLiteral("Edit"));
    settle(2.0);

    PDLDocument document(photoProject);
    ASSERT_TRUE(document.open());
    EXPECT_EQ(document.metadata()->prompt.toStdString(), "") << "the photo's project took another's prompt";
    ASSERT_TRUE(document.data()->ipData.has_value());
    const std::optional<OEImageProperties> grading = OEImageProperties::fromBinaryPlist(*document.data()->ipData);
    ASSERT_TRUE(grading.has_value());
    EXPECT_EQ(grading->prompt.toStdString(), "") << "the photo's grading took another's prompt";
}

// A balloon set to Multiply in the layers panel, then duplicated there: the
// copy draws as Multiply too. A red balloon multiplied over the photo never
// makes a point redder than the photo was; drawn as Normal it does.
TEST_F(WorkKeptJourney, ADuplicateOfAMultiplyBalloonDrawsAsMultiply)
{
    openEditor();
    const QImage bare = photoPicture();
    const auto reddened = [&bare](const QImage& shown) {
        int count = 0;
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2) {
                const QColor now = shown.pixelColor(x, y);
                const QColor was = bare.pixelColor(x, y);
                count += now.red() - was.red() > 40 && now.red() - now.green() > 60;
            }
        return count;
    };
    clickWidget(reachSceneTool(QStringLiteral("Elements")));
    settle(0.5);
    ASSERT_TRUE(reachLibraryTile(QStringLiteral("Red Balloon"),
                                 {QStringLiteral("Full Moon Sky"), QStringLiteral("Gull"),
                                  QStringLiteral("Hot Air Balloon"), QStringLiteral("Lanterns")}));
    dragLibraryTileTo(QStringLiteral("Red Balloon"), photoRect().center());
    settle(1.0);
    ASSERT_GT(reddened(photoPicture()), 50) << "the balloon did not land";

    key(Qt::Key_L, Qt::ControlModifier);
    settle(1.0);
    click(QStringLiteral("Set blend mode"));
    settle(0.5);
    click(QStringLiteral("Multiply"));
    settle(1.0);
    // The panel lies over part of the photo (with the balloon's picture in
    // its row); a click beside it, under the photo, puts it away.
    clickBesideLayersPanel();
    settle(1.0);
    ASSERT_LT(reddened(photoPicture()), 10) << "Multiply left the balloon as it was";

    key(Qt::Key_L, Qt::ControlModifier);
    settle(1.0);
    click(QStringLiteral("More options: Duplicate and Delete"));
    settle(0.5);
    click(QStringLiteral("Duplicate"));
    settle(2.0);
    clickBesideLayersPanel();
    settle(1.0);
    EXPECT_LT(reddened(photoPicture()), 10) << "the duplicate draws as Normal";
}

} // namespace
} // namespace journey
