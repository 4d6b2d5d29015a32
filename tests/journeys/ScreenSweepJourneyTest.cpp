// The screen sweep: every screen of the README's "Where things are" table
// reached by its road from the editor, then left by its visible close
// control, reached again and left by Escape. After each way out the screen
// underneath is the one that was there before, and the menu bar above it
// opens its menus to a click. A screen that cannot be reached, shows no
// close control, keeps the user or leaves the wrong screen behind fails
// naming the screen and its road. The backend on 127.0.0.1 answers the
// screens that need a service, and the rows that show a result run the job.
// Rows that are no screen of their own are left out: Replace's INSET insets
// the picture on the same screen, the HOME tab's and the pager's Recreate
// show the prompt screen inside the tab bar, and the ad screen shows only
// while the ad database offers an ad (otherwise its button opens a link).
#include "journeys/BackendJourney.h"

#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

namespace journey {
namespace {

class ScreenSweepJourney : public BackendJourney {
protected:
    void SetUp() override
    {
        // The players of the video screens decode with the software backend here.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        BackendJourney::SetUp();
    }

    // One row of the table: the screen, its road as the README gives it,
    // the steps to the screen it opens over (none: the editor) and the last
    // step, which opens it.
    struct Road {
        QString screen;
        QString road;
        std::function<void()> under;
        std::function<void()> open;
    };

    QWidget* top() const { return platform::ui::Presenter::topmostPresented(&window()); }

    static QString nameOf(const QWidget* screen)
    {
        return screen ? QString::fromLatin1(screen->metaObject()->className()) : QStringLiteral("the editor");
    }

    // Failures so far in this test, so a row can tell whether it failed.
    static int failures()
    {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // Whether the middle of what shows of `widget` is `widget` itself.
    bool reachable(QWidget* widget) const
    {
        const QRect area = rectInWindow(widget).intersected(window().rect());
        QWidget* at = area.isEmpty() ? nullptr : window().childAt(area.center());
        return at && (at == widget || widget->isAncestorOf(at));
    }

    // Scrolls the page of the screen on top with the wheel until `label`
    // shows, over its middle and, where a part of the page there keeps the
    // wheel (a text view), over its sides.
    void reveal(const QString& label)
    {
        QWidget* screen = top();
        if (!screen || findReachable(label))
            return;
        const QRect area = rectInWindow(screen);
        for (const QPoint at : {area.center(), QPoint(area.left() + 24, area.center().y()),
                                QPoint(area.right() - 24, area.center().y())})
            for (const int delta : {-120, 120})
                for (int turn = 0; turn < 15 && !findReachable(label); ++turn)
                    wheel(at, delta);
        // A control in a sideways strip comes with a sideways turn over it.
        for (QScrollArea* strip : screen->findChildren<QScrollArea*>()) {
            if (findReachable(label))
                return;
            const QRect shown = rectInWindow(strip->viewport()).intersected(window().rect());
            if (!strip->isVisible() || shown.isEmpty() || strip->horizontalScrollBar()->maximum() == 0)
                continue;
            for (const int delta : {-120, 120})
                for (int turn = 0; turn < 15 && !findReachable(label); ++turn)
                    wheelSideways(shown.center(), delta);
        }
    }

    // Presses the reachable control showing `label` on the screen on top,
    // scrolled into view first; a button showing it as its title wins over
    // a caption of the same words.
    void press(const QString& label)
    {
        reveal(label);
        QWidget* screen = top();
        for (QAbstractButton* button : (screen ? screen : &window())->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')).trimmed() == label &&
                reachable(button)) {
                clickWidget(button);
                settle(1.0);
                return;
            }
        }
        click(label);
        settle(1.0);
    }

    void menu(const QString& title, const QString& item)
    {
        chooseMenu(title, item);
        settle(1.0);
    }

    // Create › Classic Home…; its what's-new sheet, shown once per
    // installation, goes with its close button first.
    void classicHome()
    {
        menu(QStringLiteral("Create"), QStringLiteral("Classic Home\u2026"));
        settle(0.5);
        if (nameOf(top()) == QStringLiteral("NewsViewController")) {
            click(QStringLiteral("Close"));
            settle(0.5);
        }
    }

    // The screen on top with the library's picture imported.
    void importPicture()
    {
        press(QStringLiteral("Import Picture"));
        pickLibraryPicture();
    }

    // Runs the create button `create` of the screen on top until `result` is on top.
    void runJob(const QString& create, const QString& result)
    {
        press(create);
        EXPECT_TRUE(settleUntil([&] { return nameOf(top()) == result; }, 60))
            << "the job ended in no " << result.toStdString() << " (on top: " << nameOf(top()).toStdString() << ")";
        settle(0.5);
    }

    // Back to the editor with nothing presented, by Escape and close controls.
    void backToEditor()
    {
        for (int step = 0; step < 8 && top(); ++step) {
            if (QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                open->close();
            if (QWidget* close = closeControl(top()); close && step % 2 == 1)
                clickWidget(close);
            else
                key(Qt::Key_Escape);
            settle(0.5);
        }
    }

    // The visible control of `screen` that leaves it.
    QWidget* closeControl(QWidget* screen) const
    {
        for (const QString& label : {QStringLiteral("Close"), QStringLiteral("Cancel"), QStringLiteral("Back")})
            if (QWidget* control = findReachable(label, screen))
                return control;
        // A close control may name what it closes ("Close Settings").
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            const QString name = button->accessibleName();
            if (button->isVisible() && name.startsWith(QStringLiteral("Close ")) && findReachable(name, screen) == button)
                return button;
        }
        return nullptr;
    }

    // What the reachable buttons of `screen` show, for a failure's message.
    QString buttonsOf(QWidget* screen) const
    {
        QStringList shown;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            QString label = button->text().remove(QLatin1Char('&')).trimmed();
            if (label.isEmpty())
                label = button->accessibleName().isEmpty() ? button->toolTip() : button->accessibleName();
            if (label.isEmpty())
                label = QStringLiteral("[") + button->objectName() + QLatin1Char(']');
            shown << label;
        }
        return shown.join(QStringLiteral(", "));
    }

    // The menu bar's first title is not covered, and a click on it opens its
    // menu; Escape closes the menu again and nothing else.
    void checkMenuBar(const std::string& where)
    {
        QMenuBar* bar = window().menuBar();
        ASSERT_NE(bar, nullptr);
        QAction* title = nullptr;
        for (QAction* action : bar->actions())
            if (action->isVisible() && action->menu()) {
                title = action;
                break;
            }
        ASSERT_NE(title, nullptr) << where << ": the menu bar has no menu";
        const QPoint at = bar->actionGeometry(title).center();
        const QPoint inWindow = bar->mapTo(&window(), at);
        EXPECT_TRUE(bar->isVisible() && window().childAt(inWindow) == bar)
            << where << ": the menu bar's \"" << title->text().toStdString() << "\" is covered by "
            << nameOf(window().childAt(inWindow)).toStdString();
        QWidget* before = top();
        clickWidget(bar, at);
        EXPECT_TRUE(title->menu()->isVisible())
            << where << ": a click on the menu bar's \"" << title->text().toStdString() << "\" opens no menu";
        if (title->menu()->isVisible()) {
            key(Qt::Key_Escape);
            settle(0.3);
        }
        EXPECT_FALSE(title->menu()->isVisible()) << where << ": Escape leaves the menu open";
        EXPECT_EQ(top(), before) << where << ": the click on the menu bar changed the screen on top to "
                                 << nameOf(top()).toStdString();
    }

    // Reaches the row's screen twice, leaving it by its close control and by Escape.
    void walk(const Road& road)
    {
        const std::string where = road.screen.toStdString() + " (" + road.road.toStdString() + ")";
        SCOPED_TRACE(where);
        const int failed = failures();
        backToEditor();
        if (road.under)
            road.under();
        if (failures() > failed) {
            ADD_FAILURE() << where << ": the screen under it could not be reached";
            return;
        }
        const QPointer<QWidget> under = top();
        const QString underName = nameOf(under);
        for (const bool byEscape : {false, true}) {
            const std::string way = byEscape ? "Escape" : "its close control";
            road.open();
            // A screen may come a moment later (a picker reading the library)
            // or under a passing notice (a saving HUD) that holds the clicks
            // until it goes.
            settleUntil(
                [&] {
                    QWidget* shown = top();
                    return shown && shown != under.data() && closeControl(shown) != nullptr;
                },
                10);
            QWidget* shown = top();
            if (!shown || shown == under) {
                ADD_FAILURE() << where << ": the road opens no screen (on top: " << nameOf(shown).toStdString() << ")";
                return;
            }
            const QString shownName = nameOf(shown);
            QString focus;
            if (QWidget* focused = QApplication::focusWidget())
                focus = QStringLiteral(" (the key went to ") + nameOf(focused) + QLatin1Char(' ') +
                        focused->objectName() + QLatin1Char(')');
            if (byEscape) {
                key(Qt::Key_Escape);
            } else {
                QWidget* close = closeControl(shown);
                if (!close) {
                    ADD_FAILURE() << where << ": " << shownName.toStdString() << " shows no close control (its buttons: "
                                  << buttonsOf(shown).toStdString() << ")";
                    return;
                }
                clickWidget(close);
            }
            settle(1.0);
            if (top() != under.data()) {
                ADD_FAILURE() << where << ": left by " << way << ", " << shownName.toStdString()
                              << " leaves " << nameOf(top()).toStdString() << " on top, not "
                              << underName.toStdString() << (byEscape ? focus.toStdString() : std::string());
                return;
            }
            checkMenuBar(where + ", left by " + way);
            if (failures() > failed)
                return;
        }
    }

    void sweep(const QList<Road>& roads)
    {
        // VISTALOOM_SWEEP_ONLY=<words> walks only the rows whose screen names them.
        const QString only = qEnvironmentVariable("VISTALOOM_SWEEP_ONLY");
        for (const Road& road : roads)
            if (only.isEmpty() || road.screen.contains(only, Qt::CaseInsensitive))
                walk(road);
        backToEditor();
    }

    std::function<void()> item(const QString& title, const QString& name)
    {
        return [this, title, name] { menu(title, name); };
    }
    std::function<void()> pressing(const QString& label)
    {
        return [this, label] { press(label); };
    }
    std::function<void()> explore(const QString& feature = {})
    {
        return [this, feature] {
            menu(QStringLiteral("Create"), QStringLiteral("Explore\u2026"));
            if (!feature.isEmpty())
                press(feature);
        };
    }
};

TEST_F(ScreenSweepJourney, TheCreateMenusScreensAndTheScreensOverExplore)
{
    openEditor();
    const QString create = QStringLiteral("Create");
    sweep({
        {"Explore screen", "Create \u203a Explore\u2026", {}, explore()},
        {"Image gallery home", "Create \u203a Image Gallery\u2026", {}, item(create, "Image Gallery\u2026")},
        {"Classic home", "Create \u203a Classic Home\u2026", {}, [this] { classicHome(); }},
        {"Classic projects browser", "Create \u203a Classic Projects\u2026", {}, item(create, "Classic Projects\u2026")},
        {"Video effects screen", "Create \u203a Video Effects\u2026", {}, item(create, "Video Effects\u2026")},
        {"Batch video queue", "Create \u203a Video Queue\u2026", {}, item(create, "Video Queue\u2026")},
        {"Prompt-to-image screen", "Explore \u203a IMAGE", explore(), pressing("IMAGE")},
        {"Remix", "Explore \u203a REMIX", explore(), pressing("REMIX")},
        {"Sound FX", "Explore \u203a SOUND FX", explore(), pressing("SOUND FX")},
        {"Describe", "Explore \u203a DESCRIBE", explore(), pressing("DESCRIBE")},
        {"Upscale", "Explore \u203a UPSCALE", explore(), pressing("UPSCALE")},
        {"Expand", "Explore \u203a EXPAND", explore(), pressing("EXPAND")},
        {"Video creation screen", "Explore \u203a VIDEO FX", explore(), pressing("VIDEO FX")},
        {"Picture picker", "Explore \u203a EDIT", explore(), pressing("EDIT")},
        {"Style picker", "Remix \u203a STYLES", explore("REMIX"), pressing("STYLES")},
        {"Portrait", "Image Gallery \u203a PORTRAIT", item(create, "Image Gallery\u2026"), pressing("PORTRAIT")},
        {"Replace", "Classic Home \u203a REPLACE", [this] { classicHome(); }, pressing("REPLACE")},
        {"Stock-photo picker", "Classic Home \u203a Start from a free stock photo", [this] { classicHome(); },
         pressing("Start from a free stock photo")},
        {"Video presets grid", "Video Effects \u203a All Presets", item(create, "Video Effects\u2026"),
         pressing("All Presets")},
    });
}

TEST_F(ScreenSweepJourney, TheHelpMenusScreensAndTheImportScreens)
{
    openEditor();
    const QString help = QStringLiteral("Help");
    const auto about = item(help, QStringLiteral("About Vistaloom"));
    sweep({
        {"Tutorial video", "Help \u203a Tutorial", {}, item(help, "Tutorial")},
        {"Introduction", "Help \u203a Introduction", {}, item(help, "Introduction")},
        {"Info screen", "Help \u203a About Vistaloom", {}, about},
        {"Demo videos", "Help \u203a About Vistaloom \u203a GETTING STARTED", about, pressing("GETTING STARTED")},
        {"Help page", "Help \u203a About Vistaloom \u203a HELP", about, pressing("HELP")},
        {"Settings", "Help \u203a About Vistaloom \u203a SETTINGS", about, pressing("SETTINGS")},
        {"Photo grid", "File \u203a Import from Photos\u2026", {}, item("File", "Import from Photos\u2026")},
        {"Camera", "File \u203a Import from Photos\u2026 \u203a Camera", item("File", "Import from Photos\u2026"),
         pressing("Camera")},
        {"Home action sheet", "File \u203a New \u203a HOME tab \u203a More Options",
         [this] {
             menu(QStringLiteral("File"), QStringLiteral("New"));
             clickTab(QStringLiteral("HOME"));
             settle(1.0);
         },
         pressing("More Options")},
    });
}

TEST_F(ScreenSweepJourney, TheScreensOverAPictureAndTheProjectPager)
{
    addLibraryPicture();
    openEditor();
    const auto replaceWithPicture = [this] {
        classicHome();
        press(QStringLiteral("REPLACE"));
        importPicture();
    };
    const auto pager = [this] {
        menu(QStringLiteral("File"), QStringLiteral("New"));
        clickTab(QStringLiteral("PROJECTS"));
        settle(1.0);
        ProjectsGrid* grid = projectsGrid();
        ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
        ASSERT_FALSE(grid->placement().tiles.isEmpty()) << "the PROJECTS tab shows no project";
        clickWidget(grid, grid->placement().tiles.first().center().toPoint());
        settle(1.0);
    };
    // A project of the user's own, made by the prompt-to-image screen.
    menu(QStringLiteral("Create"), QStringLiteral("Explore\u2026"));
    press(QStringLiteral("IMAGE"));
    clickPromptAndType(QStringLiteral("a lighthouse on a cliff at dusk"));
    const int before = projectPackages();
    press(QStringLiteral("CREATE IMAGE"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; })) << "no project was made";
    settle(1.0);

    sweep({
        {"Mask editor", "EDIT MASK on Replace", replaceWithPicture, pressing("EDIT MASK")},
        {"Project detail pager", "File \u203a New \u203a PROJECTS tab \u203a a project",
         [this] {
             menu(QStringLiteral("File"), QStringLiteral("New"));
             clickTab(QStringLiteral("PROJECTS"));
             settle(1.0);
         },
         [this] {
             ProjectsGrid* grid = projectsGrid();
             ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
             ASSERT_FALSE(grid->placement().tiles.isEmpty()) << "the PROJECTS tab shows no project";
             clickWidget(grid, grid->placement().tiles.first().center().toPoint());
             settle(1.0);
         }},
        {"Upscale of a project's picture", "the project pager's Upscale", pager, pressing("Upscale")},
        {"Video creation screen", "the project pager's Create Video", pager, pressing("Create Video")},
    });
}

TEST_F(ScreenSweepJourney, TheScreensThatShowAFinishedJob)
{
    addLibraryPicture();
    openEditor();
    const auto tool = [this](const QString& feature) {
        return [this, feature] {
            menu(QStringLiteral("Create"), QStringLiteral("Explore\u2026"));
            press(feature);
            importPicture();
        };
    };
    sweep({
        {"Edit-result viewer", "a finished Remix", tool("REMIX"),
         [this] {
             clickPromptAndType(QStringLiteral("make the sky pink"));
             runJob(QStringLiteral("REMIX"), QStringLiteral("OrvineImageHost"));
         }},
        {"Image-result viewer", "a finished Expand", tool("EXPAND"),
         [this] {
             clickPromptAndType(QStringLiteral("a wide valley at dawn"));
             runJob(QStringLiteral("EXPAND"), QStringLiteral("KestruneImageView"));
         }},
        {"Before/after viewer", "a finished Upscale", tool("UPSCALE"),
         [this] { runJob(QStringLiteral("UPSCALE"), QStringLiteral("UpscaleImageHost")); }},
        {"Generated-video viewer", "Video Effects \u203a View Video, under a finished video",
         [this] {
             menu(QStringLiteral("Create"), QStringLiteral("Video Effects\u2026"));
             press(QStringLiteral("Import an image"));
             pickLibraryPicture();
             press(QStringLiteral("Slow Zoom In"));
             press(QStringLiteral("CREATE VIDEO"));
             ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("View Video")) != nullptr; }, 60))
                 << "no video came back";
         },
         pressing("View Video")},
    });
}

} // namespace
} // namespace journey
