// The explore host in a window, with presentations recorded: the screen's
// callbacks reaching the owner (IMAGE with the last prompt, VIDEO FX without
// an image), the tool screens opened as popup-sized form sheets with the host
// as their owner, the remix style preselected and scrolled 0.2 s after the
// sheet is up, an image handed to the owner only after the tool screen
// closed, and the whole screen over the fake backend's published pictures.
#include "browse/explore/ExploreViewHost.h"

#include "FakeBackend.h"
#include "FakeRecords.h"
#include "ai/edit/KestruneRemix.h"
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "app/KestruneManager.h"
#include "browse/explore/ExploreView.h"
#include "browse/explore/ExploreViewParts.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RemixStyleType.h"
#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/net/RemoteTestSupport.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "settings/CloudManager.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

using platform::ui::PresentationStyle;

namespace {

// Each override appends its own name to calls, so a test compares one list to learn what reached
// the owner, in which order and how often. An empty list means that nothing was forwarded.
class RecordingOwner : public KestruneDelegate {
public:
    QStringList calls;
    QImage image;
    QString prompt;
    // Starts at the state the tests put the manager in before handing over an image, so reading
    // editMode here shows both that useImage ran and that the state had already changed by then.
    MenuState menuStateAtUse = MenuState::popupMode;
    bool toolScreenGoneAtUse = false;
    // An optional probe that a test fills in. It is called inside useImage because a check made
    // after the test's turn has run could not tell which came first, the closing or the hand-over.
    std::function<bool()> toolScreenGone;

    void createImage(const QString& p) override
    {
        calls << "createImage";
        prompt = p;
    }
    void useImage(const QImage& i, const QString& p) override
    {
        calls << "useImage";
        image = i;
        prompt = p;
        menuStateAtUse = KestruneManager::shared().menuState;
        if (toolScreenGone)
            toolScreenGoneAtUse = toolScreenGone();
    }
    void openProject(const std::shared_ptr<PDLEntry>&) override { calls << "openProject"; }
    void createVideo(const QImage& i) override
    {
        calls << "createVideo";
        image = i;
    }
    // A default QSize is invalid, so a host that forwarded the question would return something
    // other than the popup size, besides leaving an entry in calls.
    QSize toggleWindowSize() override
    {
        calls << "toggleWindowSize";
        return {};
    }
};

class ExploreViewHostTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        resetShared();
        // A backend already named in the environment wins; ffmpeg is filled in when the variable
        // is unset or empty. It has to be in place before the first media object is created.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        idiom.emplace(platform::ui::DeviceIdiom::pad);
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        // The window goes while the recorder, the pasteboard and the idiom override are still in
        // place. A second of virtual time then lets timers that are still waiting run out before
        // the singletons are reset, so that late work does not land in the next test's fresh
        // state.
        window.reset();
        clock().advance(1.0);
        recorder.reset();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        idiom.reset();
        resetShared();
    }
    // Runs at both ends of a test: at the start against state left by other suites in the same
    // process, and at the end so that this test leaves none behind.
    static void resetShared()
    {
        CloudManager::resetShared();
        KestruneData::resetShared();
        KestruneUser::resetShared();
        ModelManager::resetShared();
        KestruneManager::resetShared();
    }

    // The host presented full screen over the window, its screen on view.
    ExploreViewHost* presentHost(KestruneDelegate* owner)
    {
        auto* host = new ExploreViewHost();
        // The owner is set before presenting, so it is already there when the view loads and when
        // the first callback can fire.
        host->delegate = owner;
        platform::ui::PresentationOptions options;
        options.style = PresentationStyle::fullScreen;
        options.animated = false;
        platform::ui::Presenter::present(host, window.get(), options);
        clock().runPending();
        // The layout made when the host's view loaded settles.
        QCoreApplication::sendPostedEvents();
        // Forgets the host's own presentation, so that a test's first() and size() refer to what
        // the test itself opened. Dismissals are not cleared here.
        recorder->presentations.clear();
        return host;
    }

    // Looks a button up by its exact visible text among those the screen lists. A miss records a
    // failure that names the text and does not end the test by itself, then returns null.
    ExploreButton* feature(ExploreViewHost* host, const QString& text)
    {
        for (ExploreButton* button : host->exploreView()->featureButtons())
            if (button->text() == text)
                return button;
        ADD_FAILURE() << "no feature button " << text.toStdString();
        return nullptr;
    }

    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<QWidget> window;
    // A plain member, so it outlives whatever TearDown destroys. The host is handed just its
    // address.
    RecordingOwner owner;
};

TEST_F(ExploreViewHostTest, BuildsItsScreenWhenItsViewLoads)
{
    ExploreViewHost host;
    // Construction alone builds no screen; that waits for the first loadViewIfNeeded.
    EXPECT_FALSE(host.isViewLoaded());
    EXPECT_EQ(host.delegate, nullptr);
    EXPECT_TRUE(host.prefersStatusBarHidden());
    EXPECT_TRUE(host.prefersHomeIndicatorAutoHidden());
    host.loadViewIfNeeded();
    ExploreView* screen = host.exploreView();
    ASSERT_NE(screen, nullptr);
    // Loading again must be a no-op. A second screen would leave pointers to the first one, such
    // as the one held here, out of step with what is displayed.
    host.loadViewIfNeeded();
    EXPECT_EQ(host.exploreView(), screen);
    EXPECT_FALSE(screen->isShowingProject());
    EXPECT_FALSE(screen->showSettings());
    EXPECT_FALSE(screen->showVideoQueueView());
    EXPECT_EQ(screen->projectsViewMode(), ExploreViewMode::grid2);
    EXPECT_TRUE(screen->store().images().isEmpty());
}

TEST_F(ExploreViewHostTest, ImageAndVideoGoToTheOwner)
{
    ExploreViewHost* host = presentHost(&owner);
    // Set after the host was presented, so the click has to read the prompt at that moment; a
    // value captured while the screen was being built would be stale.
    KestruneUser::shared().lastPrompt = QStringLiteral("a glass whale over the city");
    QTest::mouseClick(feature(host, "IMAGE"), Qt::LeftButton);
    EXPECT_EQ(owner.calls, QStringList{"createImage"});
    EXPECT_EQ(owner.prompt, "a glass whale over the city");

    // A real image is planted first. A null image after the click then shows that createVideo
    // passed a null one, not that the field was left untouched.
    owner.image = QImage(2, 2, QImage::Format_RGB32);
    QTest::mouseClick(feature(host, "VIDEO FX"), Qt::LeftButton);
    EXPECT_EQ(owner.calls, (QStringList{"createImage", "createVideo"}));
    EXPECT_TRUE(owner.image.isNull());

    // This entry point sends an empty prompt although lastPrompt still holds the text above,
    // unlike the IMAGE button, which sends the stored one.
    host->onCreateImage();
    EXPECT_EQ(owner.prompt, "");
    // Asked twice because one call could not reveal a toggle: both answers are the same size, and
    // the owner is not consulted.
    EXPECT_EQ(host->toggleWindowSize(), QSize(1500, 1200));
    EXPECT_EQ(host->toggleWindowSize(), QSize(1500, 1200));
    EXPECT_FALSE(owner.calls.contains("toggleWindowSize"));
}

TEST_F(ExploreViewHostTest, ToolScreensOpenAsPopupSheetsOwnedByTheHost)
{
    struct Row {
        const char* button;
        const char* className;
        // True where the click merely queues the opening: nothing is recorded straight after the
        // click and one presentation after runPending. False where the sheet is already up when
        // the click returns.
        bool nextTurn;
    };
    const Row rows[] = {
        {"SOUND FX", "KestruneAudio", false}, {"DESCRIBE", "KestruneAnalyze", false},
        {"EXPAND", "KestruneExpander", false}, {"EDIT", "KestrunePicker", false},
        {"UPSCALE", "KestruneUpscale", true},  {"REMIX", "KestruneRemix", true},
    };
    ExploreViewHost* host = presentHost(&owner);
    for (const Row& row : rows) {
        // Emptied for each row so that first() is this row's screen. The reference taken below
        // points into this list and must not be used once the list changes.
        recorder->presentations.clear();
        QTest::mouseClick(feature(host, row.button), Qt::LeftButton);
        EXPECT_EQ(recorder->presentations.size(), row.nextTurn ? 0 : 1) << row.button;
        clock().runPending();
        ASSERT_EQ(recorder->presentations.size(), 1) << row.button;
        const platform::ui::PresentationRecord& shown = recorder->presentations.first();
        EXPECT_EQ(shown.className, row.className);
        EXPECT_EQ(shown.style, PresentationStyle::formSheet) << row.button;
        EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200)) << row.button;
        EXPECT_FALSE(shown.animated) << row.button;
        EXPECT_EQ(shown.presenter, host) << row.button;
        // The picker reports through photoDelegate, which has a different interface from the
        // delegate the other tools share, so it needs a branch of its own. The casts pick the
        // matching base of the host, since the address of a base part may differ from that of the
        // whole object.
        if (auto* picker = qobject_cast<KestrunePicker*>(shown.screen.data())) {
            EXPECT_FALSE(picker->showCamera);
            EXPECT_EQ(picker->photoDelegate, static_cast<KestrunePickerDelegate*>(host));
        } else if (auto* tool = qobject_cast<KestrunePromptScreen*>(shown.screen.data())) {
            EXPECT_EQ(tool->delegate, static_cast<KestruneDelegate*>(host)) << row.button;
        } else {
            ADD_FAILURE() << row.button << " opened no tool screen";
        }
        // Closed before the next row, so that each click meets the host with no sheet over it.
        platform::ui::Presenter::dismiss(shown.screen, false);
        clock().runPending();
    }
    // Opening and closing tools is the host's own business; six rounds of it must leave the owner
    // uninformed.
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(ExploreViewHostTest, ARemixStyleIsPreselectedAndScrolledOnceTheSheetIsUp)
{
    // The catalogue is loaded before the host exists because the style strip is made from it when
    // the screen is built; loaded later, there would be no button to find.
    KestruneData::shared().loadRemixStyleTypes();
    const QList<RemixStyleType> styles = KestruneData::shared().remixStyleTypes;
    ASSERT_GE(styles.size(), 6);
    // The last but one, for example index 4 of six, lies far enough along the strip for the scroll
    // to have somewhere to go. The first style would pass at offset 0 without any scrolling.
    const RemixStyleType chosen = styles.at(styles.size() - 2);
    ExploreViewHost* host = presentHost(&owner);
    host->resize(1500, 1200);
    RemixButton* button = nullptr;
    for (RemixButton* b : host->exploreView()->styleButtons())
        if (b->text() == chosen.name)
            button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The chosen id is stored during the click itself, ahead of the remix sheet, which opens on
    // the next turn and takes its preselection from there.
    EXPECT_EQ(KestruneUser::shared().tempRemixID, chosen.styleID);
    clock().runPending();
    ASSERT_EQ(recorder->presentations.size(), 1);
    auto* remix = qobject_cast<KestruneRemix*>(recorder->presentations.first().screen.data());
    ASSERT_NE(remix, nullptr);
    // Gives the strip a definite width to lay out in, since the checks below compare chip
    // positions with the scroll range.
    remix->resize(1500, 1200);
    QPushButton* chip = nullptr;
    for (QPushButton* icon : remix->styleIcons)
        if (ViewHelpers::viewTag(icon) == chosen.styleID)
            chip = icon;
    ASSERT_NE(chip, nullptr);
    ASSERT_GT(chip->x(), 0) << "the chosen style is not the first of the strip";

    // The two steps straddle the delay: at 0.19 s the style must not be applied yet, and at 0.21 s
    // it must be.
    clock().advance(0.19);
    EXPECT_NE(remix->frame().prompt, KestruneRemix::stylePrompt(int(chosen.styleID), styles));
    clock().advance(0.02);
    EXPECT_EQ(remix->frame().prompt, KestruneRemix::stylePrompt(int(chosen.styleID), styles));
    EXPECT_EQ(remix->frame().styleKeys, KestruneRemix::styleInstruction(int(chosen.styleID), styles));
    EXPECT_EQ(remix->frame().styleID, chosen.styleID);
    QScrollBar* bar = remix->styleTypesScrollView->horizontalScrollBar();
    // The strip scrolls to the chip's left edge but cannot pass its end: a chip at 900 with a
    // maximum of 600 stops at 600. The check after it rules out a bar with no range, where 0 would
    // equal 0.
    EXPECT_EQ(bar->value(), std::min(chip->x(), bar->maximum()));
    EXPECT_GT(bar->value(), 0);
}

TEST_F(ExploreViewHostTest, AnImageFromAToolReachesTheOwnerAfterTheToolClosed)
{
    ExploreViewHost* host = presentHost(&owner);
    QTest::mouseClick(feature(host, "DESCRIBE"), Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    QPointer<QWidget> tool = recorder->presentations.first().screen;
    // Puts the manager in the state of an open popup, so that the switch to editMode below is a
    // visible change.
    KestruneManager::shared().menuState = MenuState::popupMode;
    // Holds references to this test's locals, which is fine because the owner is called within the
    // test body, by runPending below.
    owner.toolScreenGone = [&] { return !platform::ui::Presenter::isPresented(tool); };

    QImage made(8, 6, QImage::Format_RGB32);
    made.fill(Qt::green);
    host->useImage(made, QStringLiteral("a green field"));
    // The work is split over two turns. During this call the state switches and the tool is
    // dismissed; the owner is told once the queue runs, so it can open something of its own
    // without the tool in the way.
    EXPECT_TRUE(owner.calls.isEmpty()) << "the owner hears of it on the next turn";
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_EQ(recorder->dismissals.first().className, "KestruneAnalyze");
    EXPECT_FALSE(recorder->dismissals.first().animated);
    EXPECT_TRUE(platform::ui::Presenter::isPresented(host)) << "the host stays";

    clock().runPending();
    EXPECT_EQ(owner.calls, QStringList{"useImage"});
    EXPECT_EQ(owner.image, made);
    EXPECT_EQ(owner.prompt, "a green field");
    EXPECT_EQ(owner.menuStateAtUse, MenuState::editMode);
    EXPECT_TRUE(owner.toolScreenGoneAtUse);
}

TEST_F(ExploreViewHostTest, APickedPictureFromAnyThreadGoesToTheOwnerAndClosesThePicker)
{
    ExploreViewHost* host = presentHost(&owner);
    QTest::mouseClick(feature(host, "EDIT"), Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    QPointer<QWidget> picker = recorder->presentations.first().screen;
    KestruneManager::shared().menuState = MenuState::popupMode;
    QImage picked(5, 5, QImage::Format_RGB32);
    picked.fill(Qt::blue);
    // The join guarantees that importPhoto has returned before anything is checked, and keeps the
    // borrowed image alive for as long as the thread uses it. The owner must still have heard
    // nothing, as it may not be called on that thread.
    std::thread background([&] { host->importPhoto(picked); });
    background.join();
    EXPECT_TRUE(owner.calls.isEmpty());
    // Running the queue here delivers the hand-over on the test's own thread, where widgets may be
    // touched.
    clock().runPending();
    EXPECT_EQ(owner.calls, QStringList{"useImage"});
    EXPECT_EQ(owner.image, picked);
    EXPECT_EQ(owner.prompt, "");
    EXPECT_EQ(owner.menuStateAtUse, MenuState::editMode);
    EXPECT_FALSE(platform::ui::Presenter::isPresented(picker));
    EXPECT_TRUE(platform::ui::Presenter::isPresented(host));
}

TEST_F(ExploreViewHostTest, WithoutAnOwnerRequestsAreDroppedAndToolsStillOpenAndClose)
{
    ExploreViewHost* host = presentHost(nullptr);
    // With a null delegate these two clicks must neither crash nor open anything: the single
    // presentation counted below belongs to EXPAND.
    QTest::mouseClick(feature(host, "IMAGE"), Qt::LeftButton);
    QTest::mouseClick(feature(host, "VIDEO FX"), Qt::LeftButton);
    QTest::mouseClick(feature(host, "EXPAND"), Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    // The image has nobody to go to, yet the tool still has to close; tying the dismissal to the
    // delegate would leave the sheet up.
    host->useImage(QImage(1, 1, QImage::Format_RGB32), QString());
    clock().runPending();
    EXPECT_EQ(recorder->dismissals.size(), 1);
    EXPECT_TRUE(platform::ui::Presenter::isPresented(host));
}

TEST_F(ExploreViewHostTest, TheCloseButtonClosesTheHost)
{
    ExploreViewHost* host = presentHost(&owner);
    QTest::mouseClick(host->exploreView()->closeButton(), Qt::LeftButton);
    // Checked without running the queue, so the dismissal has to happen within the click.
    EXPECT_FALSE(platform::ui::Presenter::isPresented(host));
    ASSERT_EQ(recorder->dismissals.size(), 1);
    // What closes is the host, not the screen inside it, and the owner gets no call about it.
    EXPECT_EQ(recorder->dismissals.first().className, "ExploreViewHost");
    EXPECT_TRUE(owner.calls.isEmpty());
}

// The real screen through the real services: the gallery fetched from the
// fake backend's published pictures on the first showing.
TEST_F(ExploreViewHostTest, ShowsThePublishedPicturesOfTheFakeBackend)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    ASSERT_TRUE(fake_backend::demo_records::add(backend));
    // The settings direct the services to the fake backend, so they must be stored before the host
    // is presented and its first showing asks for the gallery.
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);

    ExploreViewHost* host = presentHost(&owner);
    ExploreView* screen = host->exploreView();
    clock().advance(0.2);
    const int expected = fake_backend::demo_records::galleryCount;
    // The pictures arrive through real requests, so the clock is pumped until the whole set is in
    // the store instead of being advanced by a fixed time.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return screen->store().images().size() == expected; }, 15000));
    clock().runPending();

    const QStringList prompts = fake_backend::demo_records::galleryPrompts();
    // The first four pictures start the four columns from left to right, so column k begins with
    // prompt k, and the whole set divides evenly among them.
    for (int k = 0; k < 4; ++k) {
        const QList<ExploreGalleryCell*> column = screen->galleryColumn(k);
        ASSERT_EQ(column.size(), expected / 4) << k;
        EXPECT_EQ(column.first()->row()->prompt(), prompts.at(k));
        EXPECT_FALSE(column.first()->row()->icon().isNull());
    }
    // Column 1 holds pictures 1, 5, 9 and so on, so its third cell is 1 + 2 * 4 = 9.
    ExploreGalleryCell* cell = screen->galleryColumn(1).at(2);
    EXPECT_EQ(cell->row()->i(), 9);
    // The menu is built and its action triggered without popping it up, which spares the test a
    // menu that waits for input.
    cell->makeContextMenu()->actions().first()->trigger();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), prompts.at(9));

    QTest::mouseClick(cell, Qt::LeftButton);
    clock().advance(0.1);
    EXPECT_EQ(screen->store().selectedImage(), cell->row());
    EXPECT_TRUE(screen->isShowingProject());
}

} // namespace
