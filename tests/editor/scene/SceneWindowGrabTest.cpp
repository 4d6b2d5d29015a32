// The scene toolbar, the tool slider and the sidebar in the program's own
// window, as the scene delegate builds it: the icons clicked with the mouse
// switch the editor and its sidebar, a drag of the slider stores, shows and
// records one step, and the View menu's item hides and shows the sidebar.
// The window with the scene toolbar is saved as a PNG for a reviewer.
#include "editor/EditorSingletons.h"

#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/FilterToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "widgets/controls/SplitViewController.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

// Answers every launch as a later one and records nothing, so the delegate's behaviour does not
// depend on what earlier runs on the machine have stored.
class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

class SceneWindow : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        // The shared core is reset before it is installed and given its render context; a context
        // set earlier would belong to the core that the reset drops.
        editor_test::EditorTest::SetUp();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        KestruneCore::shared().context = std::make_shared<RenderContext>();
    }
    void TearDown() override
    {
        // The window goes first, while the singletons and the render core that its editor uses
        // still exist. The provider is cleared before the core is reset, so the model is not left
        // asking a core that is gone.
        scene.reset();
        editor_test::EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    QAction* sidebarItem(QMainWindow& window)
    {
        // Looks one level deep: menu bar entries without a menu are skipped, and an item inside a
        // nested submenu is not found. The caller has to check for null.
        for (QAction* menu : window.menuBar()->actions())
            if (menu->menu())
                for (QAction* item : menu->menu()->actions())
                    if (item->objectName() == QLatin1String("sidebarMenuItem"))
                        return item;
        return nullptr;
    }

    // Declared before the delegate that is built from it, so it is also destroyed after it.
    LaterLaunch launches;
    std::unique_ptr<SceneDelegate> scene;
};

// Mean brightness of `area` of `image`.
int brightness(const QImage& image, const QRect& area)
{
    qint64 sum = 0, n = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside becomes an empty rectangle,
    // the loops do not run, and the zero count returns 0 instead of dividing by it.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x, ++n)
            sum += qGray(image.pixel(x, y));
    return n ? int(sum / n) : 0;
}

} // namespace

TEST_F(SceneWindow, theToolbarTheSliderAndTheSidebarInTheProgramsWindow)
{
    // The idiom must be in force before the delegate builds the window, and it holds until the end
    // of the test.
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    scene = std::make_unique<SceneDelegate>(launches);
    scene->sceneWillConnect(SceneSession{});
    ASSERT_TRUE(scene->window && scene->mvc0);
    scene->window->resize(1440, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene->window.get()));
    app->installMenuBar(scene->window.get());
    // Delayed work of the launch runs on the test's clock and queued events through Qt, so both
    // are served before the presentations are read.
    clock().advance(1.0);
    QCoreApplication::processEvents();
    // Screens presented during the launch would lie over the editor and take the clicks meant for
    // the toolbar, so they are dismissed without animation.
    for (const auto& record : recorder->presentations)
        if (record.screen)
            platform::ui::Presenter::dismiss(record.screen, false);
    clock().runAll();

    MainViewController& editor = *scene->mvc0;
    SplitViewController* split = KestruneManager::shared().splitViewController;
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(editor.sidebarMode);
    ASSERT_EQ(editor.viewState, MainViewState::adjustMode);

    // The toolbar's icons, clicked: the state and the sidebar follow.
    QTest::mouseClick(editor.sceneSkiesIcon, Qt::LeftButton);
    // Half a second of test time lets the switch finish before its result is read; the same wait
    // follows each click.
    clock().advance(0.5);
    EXPECT_EQ(editor.viewState, MainViewState::skyMode);
    EXPECT_EQ(split->viewController(SplitViewController::Column::primary), editor.sidebar_elements.get());
    EXPECT_EQ(editor.sidebar_elements->groupType, GroupType::skies);
    QTest::mouseClick(editor.sceneLensBlurIcon, Qt::LeftButton);
    clock().advance(0.5);
    EXPECT_EQ(editor.viewState, MainViewState::lensBlurMode);
    EXPECT_EQ(split->viewController(SplitViewController::Column::primary), editor.sidebar_lensblur.get());
    QTest::mouseClick(editor.sceneAdjustIcon, Qt::LeftButton);
    clock().advance(0.5);
    EXPECT_EQ(editor.viewState, MainViewState::adjustMode);
    EXPECT_EQ(split->viewController(SplitViewController::Column::primary), editor.sidebar_adjustments.get());

    // The View menu's item closes the sidebar: the editor ends in the scene
    // state with the compact layout, its toolbar sliding in.
    QAction* item = sidebarItem(*scene->window);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Hide Sidebar"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    // Triggering the action runs its handler as a choice in the menu would. The column and
    // sidebarMode are checked before the clock moves, the new view state and the toolbar's place
    // only after it.
    item->trigger();
    EXPECT_FALSE(split->isColumnVisible(SplitViewController::Column::primary));
    EXPECT_FALSE(editor.sidebarMode);
    clock().advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.viewState, MainViewState::sceneMode);
    // At rest the toolbar sits 2 pixels lower than flush with the editor's bottom edge: an editor
    // 900 high with a toolbar 100 high gives 802. Slid away, its top lies exactly at the editor's
    // height.
    const int shownY = editor.height() - editor.sceneToolbarScrollView->height() + 2;
    EXPECT_EQ(editor.sceneToolbarScrollView->y(), shownY);
    EXPECT_EQ(item->text(), QStringLiteral("Show Sidebar"));

    const QImage shot = scene->window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        shot.save(folder + QStringLiteral("/editor_scene_toolbar_%1.png").arg(QGuiApplication::platformName())));
    // The captions stand out of the dark toolbar.
    const QLabel* caption = editor.sceneElementsIcon->titleLabel2;
    ASSERT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Elements"));
    // The picture shows the whole window, so the label's rectangle is mapped from its own
    // coordinates to the window's. The strip for comparison has the same size and starts 4 pixels
    // below the caption.
    const QRect captionArea(caption->mapTo(scene->window.get(), QPoint(0, 0)), caption->size());
    const QRect below(captionArea.translated(0, captionArea.height() + 4));
    EXPECT_GT(brightness(shot, captionArea), brightness(shot, below) + 3);

    // Adjust, now in the compact layout: the toolbar slides away and the
    // slider on the editor edits the exposure with a drag.
    QTest::mouseClick(editor.sceneAdjustIcon, Qt::LeftButton);
    clock().advance(0.5);
    EXPECT_EQ(editor.viewState, MainViewState::adjustMode);
    EXPECT_EQ(editor.sceneToolbarScrollView->y(), editor.height());
    PDLSlider* slider = editor.slider;
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->isVisible());
    ASSERT_TRUE(slider->isEnabled());
    // The order matters: activeToolValue reads the tool set here, and the handle's place for a
    // value depends on the range.
    editor.filterToolManager->activeTool = FilterToolType::exposure;
    setSliderRange(slider, SliderValueRange::normalized0);
    slider->setValue(editor.filterToolManager->activeToolValue());
    OEImageProperties& ip = *KestruneCore::shared().image()->ip;
    ASSERT_EQ(ip.exposure, 0.0f);
    const QPoint handle = slider->thumbRect().center().toPoint();
    const bool upright = slider->orientation() == Qt::Vertical;
    // A quarter of the length on a range from -1 to 1 is a change of about 0.5, well clear of the
    // snap zone around 0 where the exposure would stay 0.
    const int along = (upright ? slider->height() : slider->width()) / 4;
    // Widget y grows downwards while an upright slider's value grows upwards, hence the negative
    // step.
    const QPoint step = upright ? QPoint(0, -1) : QPoint(1, 0);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // Ten moves, because only each tenth one stores. Multiplying before dividing keeps the integer
    // steps even: with 57 along, the third move lies at 17, not at 15.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(slider, handle + step * (along * i / 10));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + step * along);
    clock().runAll();
    EXPECT_GT(slider->value(), 0.15f);
    EXPECT_GT(ip.exposure, 0.0f);
    EXPECT_LT(ip.exposure, slider->value()) << "pulled towards the neutral 0";
    ASSERT_EQ(ElementStore::shared().undoStack.size(), 1);
    EXPECT_EQ(ElementStore::shared().undoStack.last().newValue->ip.exposure, ip.exposure);
    // Renders the stored properties afresh and compares the pixels, so a draft left on the canvas
    // fails. A render without a result becomes a null image.
    EXPECT_EQ(editor.imageView->image(), KestruneCore::shared().renderImage(false, false).value_or(QImage()));
    EXPECT_EQ(editor.sliderLabel->text(), QString::number(qRound(ip.exposure * 100)));
    EXPECT_TRUE(editor.sliderLabel->isHidden()) << "hidden again after the release";

    // The same item opens the sidebar again.
    item->trigger();
    EXPECT_TRUE(split->isColumnVisible(SplitViewController::Column::primary));
    EXPECT_TRUE(editor.sidebarMode);
    EXPECT_EQ(item->text(), QStringLiteral("Hide Sidebar"));
}
