// Drops on the program's own window, wired as the running program wires it
// (the scene delegate builds the window, the editor and, on the tablet
// idiom, the split view): an element dragged out of the editor's element
// strip lands where it is dropped, and a picture dragged in from another
// program becomes a new project whose package holds it.
#include "DragSupport.h"
#include "DropFixture.h"

#include "app/AppWindow.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "app/shell/FakeRemoteConfigClient.h"
#include "canvas/operations/ElementPlacement.h"
#include "common/KestruneConfig.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QLabel>
#include <QTest>
#include <QUrl>

using namespace drop_test;

namespace {

class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

class DropWindowTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        editor_test::resetSingletons();
        KestruneConfig::resetShared();
        services().setRemoteConfig(std::make_shared<FakeRemoteConfigClient>());
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        loggedLines().clear();
    }
    void TearDown() override
    {
        scene.reset();
        clock().runAll();
        platform::ui::setIdiomOverride(std::nullopt);
        KestruneConfig::resetShared();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        editor_test::resetSingletons();
    }

    // Connects the scene on `idiom` and shows its window, without the tab
    // bar the editor brings up at launch.
    MainViewController* launch(platform::ui::DeviceIdiom idiom)
    {
        platform::ui::setIdiomOverride(idiom);
        scene = std::make_unique<SceneDelegate>(launches);
        scene->sceneWillConnect(SceneSession{});
        scene->window->resize(1440, 900);
        scene->window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(scene->window.get()));
        clock().advance(1.0);
        if (QWidget* top = platform::ui::Presenter::topmostPresented(scene->window.get()))
            platform::ui::Presenter::dismiss(top, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return scene->mvc0.get();
    }

    QPoint windowPointOverCanvas(MainViewController* editor, QPointF canvasPoint) const
    {
        CanvasHost* host = editor->imageContainerView;
        const QPoint inViewport = host->mapFromScene(editor->imageView->mapToScene(canvasPoint));
        return host->viewport()->mapTo(scene->window.get(), inViewport);
    }

    LaterLaunch launches;
    std::unique_ptr<SceneDelegate> scene;
};

} // namespace

TEST_F(DropWindowTest, AnElementDraggedOutOfTheStripLandsWhereItIsDropped)
{
    MainViewController* editor = launch(platform::ui::DeviceIdiom::phone);
    ASSERT_NE(editor, nullptr);
    editor->setViewState(MainViewState::elementsMode);
    clock().runAll();
    CollectionView* strip = editor->elementCollectionView;
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    QCoreApplication::processEvents();

    const QList<IndexPath> items = strip->indexPathsForVisibleItems();
    ASSERT_FALSE(items.isEmpty());
    CollectionViewCell* cell = strip->cellForItemAtIndexPath(items.first());
    ASSERT_NE(cell, nullptr);
    const QString dragged = editor->dragTextForItem(strip, items.first());
    const qint64 identity = dragged.toLongLong();
    ASSERT_GT(identity, 0);
    editor->removeAllElements();

    // Press on the tile and move: the strip starts its drag, whose data the
    // platform then carries to the canvas and drops there.
    QWidget* viewport = strip->viewport();
    const QPoint press = cell->mapTo(viewport, cell->rect().center());
    QMouseEvent down(QEvent::MouseButtonPress, press, viewport->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &down);
    const QPoint away = press + QPoint(0, -40);
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDrag* drag = startedDrag(strip);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->mimeData(), nullptr);
    EXPECT_EQ(drag->mimeData()->text(), dragged);

    const QPointF canvasPoint(140, 110);
    ASSERT_EQ(dragAndDrop(*drag->mimeData(), scene->window.get(), windowPointOverCanvas(editor, canvasPoint)),
              Qt::CopyAction);
    clock().runPending();

    ASSERT_EQ(editor->elementViews().size(), 1);
    ElementView* element = editor->elementViews().first();
    EXPECT_EQ(element->elementState->elementID, identity);
    EXPECT_NEAR(element->center().x(), canvasPoint.x(), 1.0);
    EXPECT_NEAR(element->center().y(), canvasPoint.y(), 1.0);
}

TEST_F(DropWindowTest, APictureFromAnotherProgramBecomesANewProject)
{
    MainViewController* editor = launch(platform::ui::DeviceIdiom::pad);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->window(), editor); // inside the split view
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(QColor(30, 160, 90));
    const QString path = env.root() + QStringLiteral("/meadow.png");
    ASSERT_TRUE(photo.save(path));

    // What a file manager drags: the file's URL and its path as text.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path);
    ASSERT_EQ(dragAndDrop(data, scene->window.get(), windowPointOverCanvas(editor, QPointF(60, 60))),
              Qt::CopyAction);
    clock().runPending();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto alerts = editor->findChildren<AlertControllerBase*>();
    ASSERT_EQ(alerts.size(), 1);
    for (AlertActionBase* action : alerts.first()->findChildren<AlertActionBase*>())
        if (action->text() == QStringLiteral("Continue"))
            action->click();
    clock().advance(1.0);

    // The path text named no element.
    EXPECT_TRUE(editor->elementViews().isEmpty());
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_TRUE(library.currentDocName.has_value());
    EXPECT_EQ(library.imageName, QStringLiteral("meadow.png"));
    PDLDocument document(library.getDocURL(*library.currentDocName));
    ASSERT_TRUE(document.open());
    ASSERT_TRUE(document.data());
    EXPECT_EQ(document.data()->photo.size(), QSize(320, 200));
    EXPECT_EQ(document.data()->photo.pixelColor(10, 10), QColor(30, 160, 90));
    PDLProgressHUD* notice = PDLProgressHUD::hudForView(editor);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->label->text(), QStringLiteral("New Project Created"));
}
