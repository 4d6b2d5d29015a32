// The editor as the program shows it after start-up: the default photo on
// the canvas in the adjustment state. The grab is saved as a PNG under the
// build tree for a reviewer, and its pixels are checked: the photo fills the
// fitted canvas in the middle of the window, the backdrop lies around it.
#include "support/ImageProbes.h"
#include "EditorSingletons.h"
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "app/AppDelegate.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "common/VersionTracker.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/SplitViewController.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using editor_test::resetSingletons;

using testing_support::meanColour;

using ScreenGrab = editor_test::EditorTest;

TEST_F(ScreenGrab, theEditorStartsInTheAdjustmentStateWithTheDefaultPhoto)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->viewState, MainViewState::adjustMode);

    const QImage photo = platform::Resources::shared().image(QStringLiteral("defaultImage.jpg"));
    ASSERT_FALSE(photo.isNull());
    ASSERT_FALSE(editor->imageView->image().isNull());

    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString platform = QGuiApplication::platformName();
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_adjust_mode_%1.png").arg(platform)));

    // The canvas on screen: the photo view's frame mapped into the window.
    const QRectF canvas = editor->imageView->mapRectToScene(editor->imageView->imageRect());
    const QRect onScreen = editor->imageContainerView->mapFromScene(canvas).boundingRect();
    ASSERT_GT(onScreen.width(), 300);
    ASSERT_GT(onScreen.height(), 200);
    // The photo is shown at its aspect ratio, centred in the area the bars leave.
    EXPECT_NEAR(double(onScreen.width()) / onScreen.height(), double(photo.width()) / photo.height(), 0.02);
    const QRect area = editor->photoArea();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(area.contains(onScreen)) << "the photo reaches under a bar";
    EXPECT_NEAR(onScreen.center().x(), area.center().x(), 2);
    EXPECT_NEAR(onScreen.center().y(), area.center().y(), 2);

    // Inside, the photo's own colours (checked on a patch that no panel
    // covers: the upper middle of the canvas); outside, the dark backdrop.
    const QRect patch(onScreen.center().x() - 20, onScreen.top() + onScreen.height() / 4, 40, 20);
    const QSize scaled = onScreen.size();
    const QImage expected = photo.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QColor shown = meanColour(shot, patch);
    const QColor wanted = meanColour(expected, patch.translated(-onScreen.topLeft()));
    EXPECT_NEAR(shown.red(), wanted.red(), 12);
    EXPECT_NEAR(shown.green(), wanted.green(), 12);
    EXPECT_NEAR(shown.blue(), wanted.blue(), 12);
    const QColor backdrop = meanColour(shot, QRect(onScreen.left() - 30, onScreen.center().y() - 10, 10, 20));
    EXPECT_LT(backdrop.value(), 40);
}

// A later launch: no welcome screen, the split view at once.
class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

TEST_F(ScreenGrab, theProgramWindowShowsTheAdjustmentsSidebarBesideTheEditor)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    LaterLaunch launches;
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});
    ASSERT_TRUE(scene.window);
    ASSERT_TRUE(scene.mvc0);
    scene.window->resize(1440, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();

    MainViewController& shown = *scene.mvc0;
    SplitViewController* split = KestruneManager::shared().splitViewController;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(shown.viewState, MainViewState::adjustMode);
    AdjustmentsViewHostViewController* sidebar = shown.sidebar_adjustments.get();
    EXPECT_EQ(split->viewController(SplitViewController::Column::primary), sidebar);
    ASSERT_TRUE(sidebar->isVisible());
    ASSERT_FALSE(shown.imageView->image().isNull());

    const QImage shot = scene.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_adjust_sidebar_%1.png").arg(QGuiApplication::platformName())));

    // The sidebar takes the left column at its preferred width; the editor,
    // with the photo fitted in the middle of its canvas, the rest.
    const QRect sidebarArea(sidebar->mapTo(scene.window.get(), QPoint(0, 0)), sidebar->size());
    const QRect editorArea(shown.mapTo(scene.window.get(), QPoint(0, 0)), shown.size());
    EXPECT_EQ(sidebarArea.width(), 450);
    // The toolbar spans the narrower editor: its right-hand buttons keep
    // their margin instead of falling off the edge.
    ASSERT_TRUE(shown.saveIcon && shown.toolbarView);
    EXPECT_EQ(shown.toolbarView->width(), shown.width());
    EXPECT_EQ(shown.saveIcon->geometry().right() + 1, shown.width() - 16);
    EXPECT_TRUE(shown.saveIcon->isVisible());
    EXPECT_LT(shown.zoomInButton->geometry().right(), shown.layersIcon->geometry().left());
    EXPECT_GE(editorArea.left(), sidebarArea.right());
    EXPECT_GT(editorArea.width(), 900);
    const QRectF canvas = shown.imageView->mapRectToScene(shown.imageView->imageRect());
    const QRect onScreen = shown.imageContainerView->mapFromScene(canvas).boundingRect().translated(
        shown.imageContainerView->mapTo(scene.window.get(), QPoint(0, 0)));
    ASSERT_GT(onScreen.width(), 300);
    EXPECT_TRUE(editorArea.contains(onScreen.center()));
    EXPECT_FALSE(sidebarArea.intersects(onScreen));
    // The photo's colours on the canvas: the upper middle differs from the
    // dark backdrop.
    const QColor photoPatch = meanColour(shot, QRect(onScreen.center().x() - 20, onScreen.top() + onScreen.height() / 4, 40, 20));
    EXPECT_GT(photoPatch.value(), 60);
}

} // namespace
