// The editor after a saved project was opened again, as a reviewer sees it:
// a sky and three elements over a graded photo were saved as a new project,
// the canvas went over to another photo, and the project was opened through
// the tab bar's road. The grab is saved as a PNG under the build tree; the
// same layers are back where they were, and the canvas shows the project's
// photo, not the one in between.
#include "support/ImageProbes.h"
#include "ProjectFixture.h"

#include "canvas/view/CanvasHost.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

using namespace project_test;

namespace {

using testing_support::meanColour;

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class ProjectsGrab : public ProjectTest {
protected:
    QRect onScreen(const CanvasView* view, const QRectF& local)
    {
        return editor->imageContainerView->mapFromScene(view->mapToScene(local)).boundingRect();
    }
    QImage grabEditor()
    {
        clock().runAll();
        QCoreApplication::processEvents();
        return editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    struct Placed {
        QString ID;
        QRectF frame;
    };
    QList<Placed> placed()
    {
        QList<Placed> layers;
        for (ElementView* element : editor->elementViews())
            layers << Placed{element->ID, element->frame()};
        return layers;
    }
};

TEST_F(ProjectsGrab, theEditorAfterReopeningASavedProject)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().runAll();

    // The project: a blue and green photo, more saturated, with a sky on its
    // baseline, swallows, a gull and a balloon.
    editor->setBaseImage(photo(1200, 800), true, false, false);
    clock().runAll();
    const QSizeF canvas = editor->imageView->bounds().size();
    ASSERT_TRUE(editor->addElement(goldenSunset, std::nullopt, 0, 0));
    ASSERT_TRUE(editor->addElement(swallows, std::nullopt, canvas.width() * 0.25, canvas.height() * 0.2));
    ASSERT_TRUE(editor->addElement(gull, std::nullopt, canvas.width() * 0.7, canvas.height() * 0.35));
    ASSERT_TRUE(editor->addElement(balloon, std::nullopt, canvas.width() * 0.4, canvas.height() * 0.62));
    core().image()->ip->saturation = 1.4f;
    editor->recordImageState();
    editor->renderImage();
    editor->deselectElements();
    editor->setViewState(MainViewState::adjustMode);
    ASSERT_EQ(editor->saveNewProject(), MainViewController::SaveResult::saved);
    const QString url =
        DocumentManager::sharedDocumentManager().getDocURL(*DocumentManager::sharedDocumentManager().currentDocName);
    const QList<Placed> saved = placed();
    ASSERT_EQ(saved.size(), 4);
    const QImage savedShot = grabEditor();

    // Another photo in between, without layers: a project of its own, as a
    // picked photo makes.
    editor->singleImageSelectedNew(photo(1200, 800, QColor(200, 40, 40), QColor(230, 210, 40)), {}, false);
    clock().runAll();
    const QImage between = grabEditor();
    ASSERT_TRUE(editor->elementViews().isEmpty());

    editor->openDocumentAtURL(url);
    const QImage shot = grabEditor();
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        shot.save(folder + QStringLiteral("/editor_project_reopened_%1.png").arg(QGuiApplication::platformName())));

    // The same layers, in the same order and places.
    const QList<Placed> reopened = placed();
    ASSERT_EQ(reopened.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reopened[i].ID, saved[i].ID);
        EXPECT_NEAR(reopened[i].frame.center().x(), saved[i].frame.center().x(), 1.0);
        EXPECT_NEAR(reopened[i].frame.center().y(), saved[i].frame.center().y(), 1.0);
        EXPECT_NEAR(reopened[i].frame.width(), saved[i].frame.width(), 1.0);
    }
    EXPECT_FLOAT_EQ(currentProperties().saturation, 1.4f);

    // The canvas looks as it did when saved, and not like the photo in between.
    const QRect canvasArea = onScreen(editor->imageView, editor->imageView->bounds());
    ASSERT_FALSE(canvasArea.isEmpty());
    const QRect lowerHalf(canvasArea.left() + 20, canvasArea.center().y() + 40, canvasArea.width() - 40, 60);
    EXPECT_LT(colourDistance(meanColour(shot, lowerHalf), meanColour(savedShot, lowerHalf)), 12);
    EXPECT_GT(colourDistance(meanColour(shot, lowerHalf), meanColour(between, lowerHalf)), 100);
    for (ElementView* element : editor->elementViews()) {
        const QRect area = onScreen(element->contentView, element->contentView->bounds()) & canvasArea;
        EXPECT_LT(colourDistance(meanColour(shot, area), meanColour(savedShot, area)), 12) << element->ID.toStdString();
    }
}

} // namespace
