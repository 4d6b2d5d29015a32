// The lens-blur sidebar as the program shows it, beside the editor with the
// default photo, after a blur-type choice. The grab is saved under the build
// tree for a reviewer, and its pixels are checked: the chosen type wears the
// teal frame, the others none, and the canvas picture changed.
#include "editor/collections/EditorWithCore.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/KestruneData.h"
#include "common/SharedConstants.h"
#include "editor/EditorSingletons.h"
#include "editor/MainViewController.h"
#include "editor/grading/GradingTestSupport.h"
#include "editor/panels/LensBlurView.h"
#include "editor/panels/LensBlurViewHostViewController.h"
#include "editor/panels/LensTypeButton.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "widgets/controls/SplitViewController.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records nothing and answers that this is not the first launch, so the scene connects the way it
// does on a later start.
class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

class LensBlurGrab : public editor_test::EditorWithCore {
protected:
};

// Teal pixels along the top edge of a button's picture, on the window grab.
int tealAlongTop(const QImage& shot, QWidget* window, LensTypeButton* button)
{
    // Widget positions are logical while the grab is in device pixels. With a ratio of 2, a point
    // 10 to the right in the window is read at pixel 20.
    const double ratio = shot.devicePixelRatio();
    const QRectF frame = button->pictureRect();
    const QPoint topLeft = button->mapTo(window, frame.topLeft().toPoint());
    int count = 0;
    // Four pixels are left out at each end to stay clear of the corners: a picture 100 wide is
    // sampled at x = 4 to 95, which is 92 points.
    for (int x = 4; x < int(frame.width()) - 4; ++x) {
        const QPoint at((QPointF(topLeft + QPoint(x, 0)) * ratio).toPoint());
        // Points outside the grab are skipped, so a button lying beyond the window counts 0
        // instead of reading out of range.
        if (shot.rect().contains(at)) {
            const QColor c = shot.pixelColor(at);
            // The three channel differences are added and must stay below 12: 0, 5 and 6 pass with
            // 11, while 4, 4 and 4 just fail.
            count += std::abs(c.red() - tealColor().red()) + std::abs(c.green() - tealColor().green()) +
                         std::abs(c.blue() - tealColor().blue()) <
                     12;
        }
    }
    return count;
}

} // namespace

TEST_F(LensBlurGrab, theLensBlurSidebarBesideTheDefaultPhotoAfterATypeChoice)
{
    // The idiom override and the launch answer are declared before the scene, so they are
    // destroyed after it and hold for its whole life.
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    LaterLaunch launches;
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});
    ASSERT_TRUE(scene.window && scene.mvc0);
    scene.window->resize(1440, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window.get()));
    // Two queues need emptying: the virtual clock for the program's delayed work, and Qt's own
    // events for layout and painting. The same pair follows the mode change and the click.
    clock().advance(1.0);
    QCoreApplication::processEvents();

    MainViewController& shown = *scene.mvc0;
    shown.setViewState(MainViewState::lensBlurMode);
    clock().runAll();
    QCoreApplication::processEvents();
    LensBlurViewHostViewController* sidebar = shown.sidebar_lensblur.get();
    ASSERT_EQ(KestruneManager::shared().splitViewController->viewController(SplitViewController::Column::primary),
              sidebar);
    ASSERT_TRUE(sidebar->isVisible());
    LensBlurView& view = *sidebar->lensBlurView();
    ASSERT_GE(view.typeButtons().size(), 2);
    // Taken once the lens-blur mode has settled, so the difference checked later is due to the
    // choice alone.
    const QImage before = shown.imageView->image();
    ASSERT_FALSE(before.isNull());

    LensTypeButton* chosen = view.typeButtons()[1];
    QTest::mouseClick(chosen, Qt::LeftButton);
    clock().runAll();
    QCoreApplication::processEvents();
    // The properties, the slider row and the canvas picture are checked separately, since a choice
    // could reach one and miss another.
    EXPECT_EQ(KestruneCore::shared().image()->ip->blurTypeID, 1);
    EXPECT_EQ(view.model().value(0), double(KestruneData::shared().blurTypes[1].blur));
    EXPECT_NE(shown.imageView->image(), before);

    // The platform name becomes part of the file name, so grabs made on different Qt platforms do
    // not overwrite each other.
    const QString platform = QGuiApplication::platformName();
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // One grab serves both the saved picture and the pixel checks, so what is looked at is what
    // was tested.
    const QImage shot = scene.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/lensblur_type_choice_%1.png").arg(platform)));
    // More than 40 points asks for a line along the edge rather than a few stray teal pixels; the
    // first button, framed until the click, must have none at all.
    EXPECT_GT(tealAlongTop(shot, scene.window.get(), chosen), 40) << "the chosen type is framed";
    EXPECT_EQ(tealAlongTop(shot, scene.window.get(), view.typeButtons()[0]), 0) << "the first type no longer";
}
