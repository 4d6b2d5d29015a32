// The element library and the text editor as a reviewer sees them, saved as
// PNGs: the sidebar library of lens flares and of skies beside the editor in
// the program's window, the library sheet on the phone idiom, and the text
// editor over the editor with its strip of fifteen typefaces.
#include "editor/EditorSingletons.h"

#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "catalogue/OEElementType.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/panels/TextViewController.h"
#include "model/RenderCoreInterface.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "widgets/controls/SplitViewController.h"
#include "widgets/controls/ToolIconButton.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

// Spread of the grey levels of `area`: 0 for a flat patch.
int spread(const QImage& image, const QRect& area)
{
    int low = 255, high = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            low = std::min(low, g);
            high = std::max(high, g);
        }
    return inside.isEmpty() ? 0 : high - low;
}

void save(const QImage& shot, const QString& name)
{
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/%1_%2.png").arg(name, QGuiApplication::platformName())));
}

class LibraryTextScreens : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        editor_test::EditorTest::SetUp();
        // Presented screens are shown, so that the grabs hold them.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        KestruneCore::shared().context = std::make_shared<RenderContext>();
    }
    void TearDown() override
    {
        scene.reset();
        editor_test::EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    void dismissPresented()
    {
        for (const auto& record : recorder->presentations)
            if (record.screen)
                platform::ui::Presenter::dismiss(record.screen, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        recorder->presentations.clear();
    }

    // The program's window on the tablet idiom, the tab bar of the launch closed.
    MainViewController* openWindow()
    {
        scene = std::make_unique<SceneDelegate>(launches);
        scene->sceneWillConnect(SceneSession{});
        if (!scene->window || !scene->mvc0)
            return nullptr;
        scene->window->resize(1440, 900);
        if (!QTest::qWaitForWindowExposed(scene->window.get()))
            return nullptr;
        clock().advance(1.0);
        QCoreApplication::processEvents();
        dismissPresented();
        return scene->mvc0.get();
    }

    // The tiles of `library` on screen: how many show their own type's
    // catalogue icon, how many there are, and how many look different from
    // one another in the grab (placeholders all look alike).
    struct Tiles {
        int withIcon = 0;
        int shown = 0;
        int distinct = 0;
    };
    static Tiles tiles(ElementsViewController& library, const QImage& shot, QWidget* window)
    {
        Tiles t;
        QList<QImage> looks;
        CollectionView* grid = library.elementCollectionView;
        for (const IndexPath& path : grid->indexPathsForVisibleItems()) {
            auto* cell = dynamic_cast<ElementCell*>(grid->cellForItemAtIndexPath(path));
            if (!cell || !cell->thumbnailImageView || !cell->thumbnailImageView->isVisible())
                continue;
            QWidget* picture = cell->thumbnailImageView;
            const QRect area(picture->mapTo(window, QPoint(0, 0)), picture->size());
            if (!window->rect().contains(area))
                continue;
            ++t.shown;
            const auto type = library.elementTypeAt(path, library.groupType);
            if (type && type->iconPath) {
                const QImage icon = platform::Resources::shared().image(*type->iconPath);
                if (!icon.isNull() && cell->thumbnailImageView->image() == icon)
                    ++t.withIcon;
            }
            const QImage look = shot.copy(area);
            if (!looks.contains(look))
                looks.append(look);
        }
        t.distinct = int(looks.size());
        return t;
    }

    LaterLaunch launches;
    std::unique_ptr<SceneDelegate> scene;
};

} // namespace

TEST_F(LibraryTextScreens, theSidebarLibraryOfLensFlaresAndOfSkiesBesideTheEditor)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    MainViewController* editor = openWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->sidebarMode);
    SplitViewController* split = KestruneManager::shared().splitViewController;
    ASSERT_NE(split, nullptr);

    const struct {
        const char* file;
        QPointer<ToolIconButton> MainViewController::*icon;
        GroupType group;
    } rows[] = {{"element_library_lensflares_sidebar", &MainViewController::sceneOverlaysIcon, GroupType::overlays},
                {"element_library_skies_sidebar", &MainViewController::sceneSkiesIcon, GroupType::skies}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        QTest::mouseClick((editor->*row.icon).data(), Qt::LeftButton);
        clock().advance(0.5);
        QCoreApplication::processEvents();
        ElementsViewController* library = editor->sidebar_elements.get();
        ASSERT_EQ(split->viewController(SplitViewController::Column::primary), library);
        ASSERT_EQ(library->groupType, row.group);
        ASSERT_TRUE(library->isVisible());
        library->elementCollectionView->layoutIfNeeded();
        QCoreApplication::processEvents();
        const QImage shot = scene->window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        save(shot, QString::fromLatin1(row.file));
        const QRect sidebar(library->mapTo(scene->window.get(), QPoint(0, 0)), library->size());
        const QRect canvas(editor->mapTo(scene->window.get(), QPoint(0, 0)), editor->size());
        EXPECT_LE(sidebar.right(), canvas.left() + 1) << "the library stands beside the editor";
        const Tiles t = tiles(*library, shot, scene->window.get());
        EXPECT_GE(t.shown, 4);
        EXPECT_EQ(t.withIcon, t.shown) << "every tile on screen shows its icon";
        EXPECT_GE(t.distinct, t.shown / 2) << "the grab shows different icons, not placeholders";
    }
}

TEST_F(LibraryTextScreens, theLibrarySheetOnThePhone)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::phone);
    editor = std::make_unique<MainViewController>();
    editor->resize(430, 932);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();
    dismissPresented();
    editor->setViewState(MainViewState::overlaysMode);
    clock().advance(0.5);
    editor->onShowElements();
    clock().runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->presentations.size(), 1);
    auto* library = qobject_cast<ElementsViewController*>(recorder->presentations.first().screen.data());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(recorder->presentations.first().style, platform::ui::PresentationStyle::pageSheet);
    ASSERT_TRUE(library->isVisible());
    library->elementCollectionView->layoutIfNeeded();
    QCoreApplication::processEvents();
    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("element_library_sheet_phone"));
    EXPECT_TRUE(library->closeButton->isVisible());
    EXPECT_EQ(library->groupType, GroupType::overlays);
    EXPECT_EQ(library->titleLabel->text(), ElementsViewController::titleFor(GroupType::overlays));
    const Tiles t = tiles(*library, shot, editor.get());
    EXPECT_GE(t.shown, 4);
    EXPECT_EQ(t.withIcon, t.shown) << "every tile on screen shows its icon";
    EXPECT_GE(t.distinct, t.shown / 2) << "the grab shows different icons, not placeholders";
}

TEST_F(LibraryTextScreens, theTextEditorOverTheEditorWithFifteenTypefaces)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    MainViewController* editor = openWindow();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->sceneTextIcon.data(), Qt::LeftButton);
    clock().advance(0.5);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->presentations.size(), 1);
    auto* screen = qobject_cast<TextViewController*>(recorder->presentations.first().screen.data());
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->textView, QStringLiteral("Sunset"));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->textView->toPlainText(), QStringLiteral("Sunset"));

    const QImage shot = scene->window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("text_editor"));
    // The typed text shows in white on the text view.
    const QRect textArea(screen->textView->mapTo(scene->window.get(), QPoint(0, 0)), screen->textView->size());
    EXPECT_GT(spread(shot, textArea), 150);

    // The whole strip, also the part scrolled out of view: fifteen samples,
    // each drawn in a face of its own; the first, chosen, white.
    const QImage strip = screen->fontButtonsView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(strip, QStringLiteral("text_editor_strip"));
    ASSERT_EQ(screen->fontButtons.size(), 15);
    QList<QImage> samples;
    for (TextSampleButton* button : screen->fontButtons) {
        const qreal scale = strip.devicePixelRatio();
        const QRect area(QPointF(button->pos() * scale).toPoint(), QSizeF(button->size() * scale).toSize());
        samples.append(strip.copy(area.adjusted(4, 4, -4, -4)));
    }
    for (int i = 0; i < samples.size(); ++i) {
        EXPECT_GT(spread(samples[i], samples[i].rect()), 120) << "sample " << i << " shows its letters";
        for (int j = 0; j < i; ++j)
            EXPECT_NE(samples[i], samples[j]) << "samples " << j << " and " << i << " look the same";
    }
    EXPECT_GT(qGray(samples[0].pixel(3, 16)), 200) << "the chosen sample is white";
    EXPECT_LT(qGray(samples[1].pixel(3, 16)), 60);
}
