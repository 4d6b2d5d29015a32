#include "FakeRemoteConfigClient.h"
#include "app/AppDelegate.h"
#include "app/AppWindow.h"

#include <QStyle>
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "common/KestruneConfig.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/cloud/CloudCore.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "settings/WelcomeViewController.h"
#include "support/SharedStores.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/SplitViewController.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

class FakeLaunches : public LaunchTracking {
public:
    explicit FakeLaunches(bool first) : first_(first) {}
    void track() override { ++tracked; }
    bool isFirstLaunchEver() const override { return first_; }
    int tracked = 0;

private:
    bool first_;
};

class SceneTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        remote = std::make_shared<FakeRemoteConfigClient>();
        services().setRemoteConfig(remote);
        KestruneManager::resetShared();
        KestruneConfig::resetShared();
    }
    void TearDown() override
    {
        KestruneConfig::resetShared();
        KestruneManager::resetShared();
    }
    std::shared_ptr<FakeRemoteConfigClient> remote;
};

} // namespace

TEST_F(SceneTest, LaterLaunchOnTabletShowsSplitViewAtOnce)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    FakeLaunches launches(false);
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});

    EXPECT_EQ(launches.tracked, 1);
    ASSERT_TRUE(scene.window);
    ASSERT_TRUE(scene.mvc0);
    SplitViewController* split = KestruneManager::shared().splitViewController;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(scene.window->rootViewController(), split);
    EXPECT_TRUE(scene.window->isKeyWindow());
    EXPECT_EQ(split->viewController(SplitViewController::Column::primary), scene.mvc0->sidebar_adjustments.get());
    EXPECT_EQ(split->viewController(SplitViewController::Column::secondary), scene.mvc0.get());
    EXPECT_EQ(split->preferredPrimaryColumnWidth(), 450);
    EXPECT_EQ(split->minimumPrimaryColumnWidth(), 320);
    EXPECT_EQ(split->maximumPrimaryColumnWidth(), 640);
    EXPECT_EQ(split->displayModeButtonVisibility, SplitViewController::ButtonVisibility::never);
    EXPECT_EQ(split->preferredSplitBehavior, SplitViewController::SplitBehavior::tile);
    EXPECT_EQ(split->preferredDisplayMode, SplitViewController::DisplayMode::oneBesideSecondary);
    EXPECT_EQ(split->primaryBackgroundStyle, SplitViewController::BackgroundStyle::none);
    EXPECT_EQ(split->delegate, scene.mvc0.get());
    EXPECT_TRUE(split->prefersStatusBarHidden());

    // Shown in a wide window, the sidebar starts at its preferred width, not its minimum.
    scene.window->resize(1440, 900);
    QApplication::processEvents();
    EXPECT_EQ(split->primaryColumnWidth(), 450);
    EXPECT_TRUE(scene.mvc0->isViewLoaded());
    EXPECT_EQ(KestruneManager::shared().mainViewController, scene.mvc0.get());
    EXPECT_EQ(AppDelegate::shared(), nullptr);
}

TEST_F(SceneTest, FirstLaunchOnTabletWaitsForTheWelcome)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    FakeLaunches launches(true);
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});

    ASSERT_TRUE(scene.welcome);
    EXPECT_EQ(scene.window->rootViewController(), scene.welcome.get());
    EXPECT_TRUE(KestruneManager::shared().splitViewController.isNull());

    QTest::mouseClick(scene.welcome->continueButton, Qt::LeftButton);
    SplitViewController* split = KestruneManager::shared().splitViewController;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(scene.window->rootViewController(), split);
}

TEST_F(SceneTest, OtherIdiomsShowTheEditorAlone)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::phone);
    for (bool first : {false, true}) {
        FakeLaunches launches(first);
        SceneDelegate scene(launches);
        scene.sceneWillConnect(SceneSession{});
        if (first) {
            EXPECT_EQ(scene.window->rootViewController(), scene.welcome.get());
            QTest::mouseClick(scene.welcome->closeButton, Qt::LeftButton);
        }
        EXPECT_EQ(scene.window->rootViewController(), scene.mvc0.get()) << "first launch: " << first;
        EXPECT_TRUE(KestruneManager::shared().splitViewController.isNull());
    }
}

TEST_F(SceneTest, WindowIsDarkWithWhiteTintAndNoTitle)
{
    FakeLaunches launches(false);
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});
    EXPECT_EQ(scene.window->overrideUserInterfaceStyle(), AppWindow::InterfaceStyle::dark);
    EXPECT_LT(scene.window->palette().color(QPalette::Window).lightness(), 60);
    EXPECT_EQ(scene.window->tintColor(), QColor(Qt::white));
    EXPECT_TRUE(scene.window->windowTitle().isEmpty());

    // Restyling reuses one application-owned style: nothing is left behind
    // per call (setStyle does not take ownership).
    QStyle* first = scene.window->style();
    ASSERT_EQ(first->parent(), QCoreApplication::instance());
    scene.window->setTintColor(Qt::red);
    scene.window->setOverrideUserInterfaceStyle(AppWindow::InterfaceStyle::dark);
    EXPECT_EQ(scene.window->style(), first);
    AppWindow other;
    other.setOverrideUserInterfaceStyle(AppWindow::InterfaceStyle::dark);
    EXPECT_EQ(other.style(), first);
}

// How light a widget looks as drawn: the mean of its pixels' lightness, 0…255.
static int meanLightness(QWidget* widget)
{
    const QImage picture = widget->grab().toImage();
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += picture.pixelColor(x, y).lightness();
    return picture.isNull() ? -1 : int(sum / (qint64(picture.width()) * picture.height()));
}

TEST_F(SceneTest, ScrollBarsAndContextMenusOnTheDarkWindowAreDarkAndTheLookGoesWithTheWindow)
{
    const QPalette before = QApplication::palette();
    {
        FakeLaunches launches(false);
        SceneDelegate scene(launches);
        scene.sceneWillConnect(SceneSession{});
        // A dark screen made as the program's screens are: a style sheet of
        // its own, a long text that scrolls and a text field.
        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("darkScreen"));
        screen->setStyleSheet(QStringLiteral("#darkScreen { background: black; }"
                                             "QPlainTextEdit, QLineEdit { color: white; background: black; }"));
        auto* column = new QVBoxLayout(screen);
        auto* text = new QPlainTextEdit(screen);
        text->setPlainText(QStringLiteral("line\n").repeated(200));
        auto* field = new QLineEdit(QStringLiteral("a prompt"), screen);
        column->addWidget(text);
        column->addWidget(field);
        scene.window->setRootViewController(screen);
        scene.window->resize(400, 300);
        scene.window->show();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(text->verticalScrollBar()->isVisible());

        QMenu* menu = field->createStandardContextMenu();  // the field's own
        menu->popup(field->mapToGlobal(QPoint(4, 4)));
        ASSERT_TRUE(menu->isVisible());
        struct Row {
            const char* what;
            QWidget* widget;
        };
        const Row rows[] = {{"the scroll bar", text->verticalScrollBar()}, {"the context menu", menu}};
        for (const Row& row : rows)
            EXPECT_LT(meanLightness(row.widget), 90) << row.what << " is light";
        menu->close();
        scene.window->setRootViewController(nullptr);
        delete screen;
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window))
        << "the window left its look on the application";
}

TEST_F(SceneTest, SceneThatIsNoWindowSceneIsIgnored)
{
    FakeLaunches launches(false);
    SceneDelegate scene(launches);
    SceneSession session;
    session.isWindowScene = false;
    scene.sceneWillConnect(session);
    EXPECT_FALSE(scene.window);
    EXPECT_FALSE(scene.mvc0);
    EXPECT_EQ(launches.tracked, 0);
    EXPECT_EQ(scene.makeSplitView(), nullptr) << "no editor, no split view";
}

TEST_F(SceneTest, EveryActivationFetchesTheRemoteSettingsAgain)
{
    AppDelegate app;
    EXPECT_TRUE(app.didFinishLaunchingWithOptions({{"url", QUrl("vistaloom://open")}}));
    EXPECT_TRUE(platform::CloudCore::isConfigured());
    ASSERT_EQ(remote->pendingFetches.size(), 1);
    EXPECT_TRUE(bool(KestruneConfig::shared().loadingDoneCallback));

    FakeLaunches launches(false);
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});
    app.applicationWillEnterForeground();
    app.applicationDidBecomeActive();
    scene.sceneDidBecomeActive();
    EXPECT_EQ(remote->pendingFetches.size(), 4);
    EXPECT_EQ(app.configurationForConnectingSceneSession("windowApplication").name, "Default Configuration");
    EXPECT_EQ(app.configurationForConnectingSceneSession("windowApplication").role, "windowApplication");

    // The editor registers itself with the delegate when its view loads.
    scene.mvc0->loadViewIfNeeded();
    EXPECT_EQ(app.mvc, scene.mvc0.get());
}

TEST_F(SceneTest, EditorMakesTheDefaultPhotoTheBasePhotoOfTheRenderCore)
{
    KestruneCore::installAsRenderCore();
    MainViewController editor;
    editor.loadViewIfNeeded();
    clock().runPending(); // the canvas takes the photograph on the main queue
    const std::shared_ptr<OEImage> base = KestruneCore::shared().image();
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->originalImage.isNull());
    EXPECT_EQ(base->originalImage.size(), editor.imageView->image().size());
    RenderCoreInterface::setSharedProvider(nullptr);
    KestruneCore::resetShared();
}

TEST(SplitGeometryTest, PrimaryWidthStaysWithinBounds)
{
    const struct {
        double preferred, available, expected;
    } rows[] = {
        {450, 1440, 450}, // room for the preference
        {200, 1440, 320}, // below the minimum
        {900, 2000, 640}, // above the maximum
        {450, 700, 380},  // a narrow window leaves the editor its minimum
        {450, 500, 320},  // never below the minimum
        {std::numeric_limits<double>::quiet_NaN(), 1440, 320},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitViewController::clampedPrimaryWidth(row.preferred, 320, 640, row.available), row.expected)
            << row.preferred << " in " << row.available;
}

TEST(SplitViewTest, ColumnsAreNotOwnedAndCanBeSwapped)
{
    auto a = std::make_unique<QWidget>();
    auto b = std::make_unique<QWidget>();
    {
        SplitViewController split;
        split.setViewController(a.get(), SplitViewController::Column::primary);
        split.setViewController(b.get(), SplitViewController::Column::primary);
        EXPECT_EQ(a->parentWidget(), nullptr);
        EXPECT_EQ(split.viewController(SplitViewController::Column::primary), b.get());
        split.hideColumn(SplitViewController::Column::primary);
        EXPECT_FALSE(split.isColumnVisible(SplitViewController::Column::primary));
        EXPECT_EQ(split.primaryColumnWidth(), 0);
    }
    EXPECT_EQ(b->parentWidget(), nullptr) << "destroying the split view leaves its columns alive";
}
