// The explore screen on the offscreen platform with the virtual clock: the
// gallery's waterfall columns for each idiom, the preset and style strips,
// the delays of a preset tap (0.5 s) and a gallery tap (0.1 s), Copy Prompt,
// the banner pausing and starting a new item when shown again, the feature
// buttons and their glow, the gallery reloading on each showing with one
// registration for "IMAGE_GALLERY_UPDATED", and the covers.
#include "browse/explore/ExploreView.h"

#include "ai/image/KestruneUser.h"
#include "browse/explore/ExploreImageView.h"
#include "ai/screens/VideoPresetButton.h"
#include "ai/screens/VideoQueueView.h"
#include "ai/video/ModelManager.h"
#include "app/KestruneManager.h"
#include "browse/explore/ExploreViewParts.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RemixStyleType.h"
#include "catalogue/VideoPresetType.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "settings/CloudManager.h"
#include "settings/NewSettingsView.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::ui::DeviceIdiom;

namespace {

// Pictures share one shape unless a size is given, so which column a picture lands in depends on
// its place in the list alone. The ID and the prompt both carry k, which lets a test name the
// expected picture directly.
GalleryImage picture(int k, QSize size = QSize(40, 30))
{
    GalleryImage image;
    image.ID = QStringLiteral("R%1").arg(k);
    image.prompt = QStringLiteral("prompt %1").arg(k);
    QImage icon(size, QImage::Format_RGB32);
    // The remainder keeps the hue within Qt's range of 0 to 359: k = 8 gives 320, and k = 9 wraps
    // round to 0 instead of reaching 360.
    icon.fill(QColor::fromHsv((k * 40) % 360, 200, 220));
    image.icon = icon;
    return image;
}

// The styles share one icon file, as the tests tell them apart by id and name.
RemixStyleType remixStyle(int id, const QString& name)
{
    RemixStyleType style;
    style.styleID = id;
    style.name = name;
    style.iconPath = QStringLiteral("blankMask.png");
    return style;
}

// The view is not built in SetUp. The strips are made from the shared catalogue during
// construction, so a test fills KestruneData first and calls make() or showView() afterwards.
class ExploreViewTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        resetShared();
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        idiom.emplace(DeviceIdiom::pad);
    }
    void TearDown() override
    {
        // The view goes first, while the idiom override and the pasteboard it may consult are
        // still there. The virtual second then runs out timers left over from the test, such as
        // the 0.5 s one of a preset tap, before the singletons they would write to are reset.
        view.reset();
        window.reset();
        clock().advance(1.0);
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        idiom.reset();
        resetShared();
    }
    static void resetShared()
    {
        CloudManager::resetShared();
        KestruneData::resetShared();
        KestruneUser::resetShared();
        ModelManager::resetShared();
        KestruneManager::resetShared();
    }

    ExploreView::Callbacks recordingCallbacks()
    {
        ExploreView::Callbacks c;
        // Makes one recorder per callback. The inner lambda keeps the fixture's address and a
        // pointer to a string literal, so it stays valid as long as the fixture does, and a view
        // may hold a copy of it.
        auto record = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        c.onRecreate = record("onRecreate");
        c.onCreateImage = record("onCreateImage");
        c.onCreateVideo = record("onCreateVideo");
        c.onRemix = record("onRemix");
        c.onAudio = record("onAudio");
        c.onAnalyze = record("onAnalyze");
        c.onUpscale = record("onUpscale");
        c.onExpand = record("onExpand");
        c.onEdit = record("onEdit");
        c.onClose = record("onClose");
        return c;
    }

    ExploreView& make()
    {
        // The view is left hidden, which matters to tests of what happens before the first
        // showing. The new view is constructed before the old one is released, so loops reset the
        // pointer themselves to avoid having two alive at once.
        view = std::make_unique<ExploreView>(recordingCallbacks(), ExploreView::State{});
        view->resize(1300, 900);
        return *view;
    }

    ExploreView& showView()
    {
        make().show();
        return *view;
    }

    void publish(int count)
    {
        // Replaces the shared list without posting a notice. A view picks the pictures up on its
        // next showing, or when the test posts IMAGE_GALLERY_UPDATED itself.
        CloudManager::shared().cloudImages.clear();
        for (int k = 0; k < count; ++k)
            CloudManager::shared().cloudImages << picture(k);
    }

    // Gives one column as a list of IDs, in the column's own order, so a whole layout can be
    // compared in one expectation with readable output.
    QStringList columnIds(int k) const
    {
        QStringList ids;
        for (ExploreGalleryCell* cell : view->galleryColumn(k))
            ids << cell->row()->ID();
        return ids;
    }

    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ExploreView> view;
    QStringList calls;
};

TEST_F(ExploreViewTest, GalleryColumnsFollowTheModeAndIdiom)
{
    struct Row {
        ExploreViewMode mode;
        bool tablet;
        int columns;
    };
    // The list mode uses the same counts as grid2, and in each mode the tablet has twice the
    // columns of the phone.
    const Row rows[] = {
        {ExploreViewMode::grid2, true, 4}, {ExploreViewMode::grid2, false, 2}, {ExploreViewMode::grid3, true, 6},
        {ExploreViewMode::grid3, false, 3}, {ExploreViewMode::list, true, 4},  {ExploreViewMode::list, false, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exploreGalleryColumnCount(row.mode, row.tablet), row.columns);
}

TEST_F(ExploreViewTest, TheGalleryFillsItsColumnsLikeAWaterfall)
{
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        int pictures;
        QList<QStringList> columns;
    };
    // Since the pictures are equally tall, a full row of columns sends the next one back to the
    // first: with four columns R4 lands under R0, and with two R2 does. With no pictures the
    // columns still exist and are empty.
    const Row rows[] = {
        {"four on the tablet", DeviceIdiom::pad, 4, {{"R0"}, {"R1"}, {"R2"}, {"R3"}}},
        {"five on the tablet", DeviceIdiom::pad, 5, {{"R0", "R4"}, {"R1"}, {"R2"}, {"R3"}}},
        {"three on a phone", DeviceIdiom::phone, 3, {{"R0", "R2"}, {"R1"}}},
        {"none on the tablet", DeviceIdiom::pad, 0, {{}, {}, {}, {}}},
    };
    for (const Row& row : rows) {
        // emplace ends the previous override before starting the next, so overrides do not stack
        // up from row to row. It has to come before the view is built, as the column count follows
        // the idiom.
        idiom.emplace(row.idiom);
        publish(row.pictures);
        showView();
        // Stops just short of the loading delay; the 0.01 s step further down completes 0.2 s, so
        // the pair pins the delay from both sides.
        clock().advance(0.19);
        for (int k = 0; k < row.columns.size(); ++k)
            EXPECT_TRUE(view->galleryColumn(k).isEmpty()) << row.name << ": nothing before 0.2 s";
        clock().advance(0.01);
        ASSERT_EQ(view->galleryColumnCount(), row.columns.size()) << row.name;
        for (int k = 0; k < row.columns.size(); ++k)
            EXPECT_EQ(columnIds(k), row.columns.at(k)) << row.name << " column " << k;
        // The headings do not depend on the content: the row without pictures expects INSPIRATION
        // as well.
        EXPECT_EQ(view->sectionTitles(), (QStringList{"VIDEO FX", "REMIX STYLES", "INSPIRATION"})) << row.name;
        view.reset();
    }
}

TEST_F(ExploreViewTest, CellsKeepTheirPicturesShapeUpToTheIdiomsHeight)
{
    // At a width of 300 the first picture needs 300 * 200 / 400 = 150 and keeps its shape. The
    // second would need 300 * 900 / 100 = 2700 and is cut to the tablet's limit of 400.
    CloudManager::shared().cloudImages = {picture(0, QSize(400, 200)), picture(1, QSize(100, 900))};
    showView();
    clock().advance(0.2);
    ExploreGalleryCell* wide = view->galleryColumn(0).first();
    ExploreGalleryCell* tall = view->galleryColumn(1).first();
    EXPECT_EQ(wide->heightForWidth(300), 150);
    EXPECT_EQ(tall->heightForWidth(300), 400);
    // The same tall picture meets the phone's lower limit of 250. The cell is made after the
    // switch, so it belongs to the new idiom from the start.
    idiom.emplace(DeviceIdiom::phone);
    ExploreGalleryCell phoneCell(tall->row(), false);
    EXPECT_EQ(phoneCell.heightForWidth(300), 250);
}

TEST_F(ExploreViewTest, TheStyleStripSkipsTheFirstStyle)
{
    struct Row {
        const char* name;
        QList<RemixStyleType> styles;
        QStringList shown;
    };
    // The ids 4, 9 and 2 are deliberately out of order: the strip must keep the catalogue's order
    // instead of sorting. A catalogue with one style or none gives an empty strip.
    const Row rows[] = {
        {"one style", {remixStyle(0, "Original")}, {}},
        {"none", {}, {}},
        {"four styles",
         {remixStyle(0, "Original"), remixStyle(4, "Anime"), remixStyle(9, "Clay"), remixStyle(2, "Neon")},
         {"Anime", "Clay", "Neon"}},
    };
    for (const Row& row : rows) {
        KestruneData::shared().remixStyleTypes = row.styles;
        make();
        QStringList shown;
        for (RemixButton* button : view->styleButtons())
            shown << button->text();
        EXPECT_EQ(shown, row.shown) << row.name;
        view.reset();
    }
}

TEST_F(ExploreViewTest, AStyleTapStoresTheStyleThenRemixes)
{
    KestruneData::shared().remixStyleTypes = {remixStyle(0, "Original"), remixStyle(4, "Anime"), remixStyle(9, "Clay")};
    showView();
    ASSERT_EQ(view->styleButtons().size(), 2);
    // Position 1 in the strip is position 2 in the catalogue, because the first style is left out;
    // the tap must therefore store Clay's id 9 and not the 4 of its neighbour.
    QTest::mouseClick(view->styleButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(KestruneUser::shared().tempRemixID, 9);
    EXPECT_EQ(calls, QStringList{"onRemix"});
}

TEST_F(ExploreViewTest, ThePresetStripSkipsTheFirstTwoPresets)
{
    struct Row {
        const char* name;
        int presets;
        QStringList shown;
    };
    // Of five presets, numbers 2, 3 and 4 remain. Two or fewer leave nothing, so skipping must not
    // run past the end of a short list.
    const Row rows[] = {
        {"five presets", 5, {"preset2.jpg", "preset3.jpg", "preset4.jpg"}},
        {"two presets", 2, {}},
        {"none", 0, {}},
    };
    for (const Row& row : rows) {
        QList<VideoPresetType> presets;
        for (int k = 0; k < row.presets; ++k) {
            VideoPresetType preset;
            preset.presetID = 10 + k;
            preset.name = QStringLiteral("Preset %1").arg(k);
            preset.iconPath = QStringLiteral("preset%1.jpg").arg(k);
            presets << preset;
        }
        KestruneData::shared().videoPresetTypes = presets;
        make();
        QStringList shown;
        for (QWidget* widget : view->presetButtons()) {
            // The strip hands its buttons out as plain widgets, so the cast also checks that each
            // one really is a preset button before its icon is read.
            auto* button = qobject_cast<VideoPresetButton*>(widget);
            ASSERT_NE(button, nullptr) << row.name;
            EXPECT_FALSE(button->selected()) << row.name;
            shown << button->iconName();
        }
        EXPECT_EQ(shown, row.shown) << row.name;
        view.reset();
    }
}

TEST_F(ExploreViewTest, APresetTapCreatesAVideoAtOnceAndSetsThePresetHalfASecondLater)
{
    QList<VideoPresetType> presets;
    // The ids are 15, 16 and 17. As the first two presets are skipped, the single button left
    // stands for 17.
    for (int k = 0; k < 3; ++k) {
        VideoPresetType preset;
        preset.presetID = 15 + k;
        preset.name = QStringLiteral("Preset %1").arg(k);
        presets << preset;
    }
    KestruneData::shared().videoPresetTypes = presets;
    showView();
    ASSERT_EQ(view->presetButtons().size(), 1);
    // A value that none of the presets has, so it is clear whether the tap has already changed it.
    ModelManager::shared().setPresetID(3);
    QTest::mouseClick(view->presetButtons().first(), Qt::LeftButton);
    // The callback runs inside the click, while the old preset id is still set. Code reacting to
    // onCreateVideo therefore cannot read the tapped preset from ModelManager yet; it arrives half
    // a second later.
    EXPECT_EQ(calls, QStringList{"onCreateVideo"});
    clock().advance(0.49);
    EXPECT_EQ(ModelManager::shared().presetID(), 3);
    clock().advance(0.01);
    EXPECT_EQ(ModelManager::shared().presetID(), 17);
}

TEST_F(ExploreViewTest, FeatureButtonsRunTheirCallbacksInOrder)
{
    showView();
    QStringList texts, icons;
    // Each button is clicked as it is listed, so calls ends up in the same order as texts and
    // icons, and the three lists can be read side by side.
    for (ExploreButton* button : view->featureButtons()) {
        texts << button->text();
        icons << button->icon();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(texts, (QStringList{"IMAGE", "VIDEO FX", "REMIX", "SOUND FX", "DESCRIBE", "UPSCALE", "EXPAND", "EDIT"}));
    EXPECT_EQ(icons, (QStringList{"photo", "film", "arrow.2.squarepath", "speaker.plus.fill", "magnifyingglass",
                                  "triangle.circle",
                                  "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left",
                                  "photo.badge.plus"}));
    // IMAGE runs onRecreate, not onCreateImage, which no button of this row triggers. Labels and
    // callbacks differ elsewhere too: SOUND FX runs onAudio and DESCRIBE runs onAnalyze.
    EXPECT_EQ(calls, (QStringList{"onRecreate", "onCreateVideo", "onRemix", "onAudio", "onAnalyze", "onUpscale",
                                  "onExpand", "onEdit"}));
    // Only VIDEO FX glows; every symbol has a glyph of its own.
    EXPECT_NE(dynamic_cast<ExploreButtonGlow*>(view->featureButtons().at(1)), nullptr);
    // Checks the neighbour as well, since giving the glow to all the buttons would satisfy the
    // line before.
    EXPECT_EQ(dynamic_cast<ExploreButtonGlow*>(view->featureButtons().at(0)), nullptr);
    for (const QString& icon : icons)
        EXPECT_TRUE(platform::ui::isKnownSystemSymbol(icon)) << icon.toStdString();
}

TEST_F(ExploreViewTest, TheGlowPulsesEachSecondWithReversal)
{
    struct Row {
        double elapsed;
        double scale;
        double opacity;
    };
    // One full pulse takes two seconds. The scale grows from 0.98 to 1.02 in the first second
    // while the opacity falls from 1.0 to 0.4, then both run back. Half a second in, they are
    // midway at 1.0 and 0.7, and 3.0 s matches 1.0 s because it is one period later.
    const Row rows[] = {{0.0, 0.98, 1.0}, {0.5, 1.0, 0.7}, {1.0, 1.02, 0.4},
                        {1.5, 1.0, 0.7}, {2.0, 0.98, 1.0}, {3.0, 1.02, 0.4}};
    for (const Row& row : rows) {
        const ExploreButtonGlow::Glow glow = ExploreButtonGlow::glowAt(row.elapsed);
        EXPECT_NEAR(glow.scale, row.scale, 1e-9) << row.elapsed;
        EXPECT_NEAR(glow.opacity, row.opacity, 1e-9) << row.elapsed;
    }
    make();
    auto* glow = dynamic_cast<ExploreButtonGlow*>(view->featureButtons().at(1));
    ASSERT_NE(glow, nullptr);
    // A hidden view must not animate; showing it starts the pulse, and its elapsed time counts
    // from there.
    EXPECT_FALSE(glow->animate());
    view->show();
    EXPECT_TRUE(glow->animate());
    // One second reaches the far end of the pulse and the next returns to its start, so the
    // running glow is held to the same values as the table above.
    clock().advance(1.0);
    EXPECT_NEAR(glow->currentGlow().scale, 1.02, 1e-6);
    clock().advance(1.0);
    EXPECT_NEAR(glow->currentGlow().opacity, 1.0, 1e-6);
}

TEST_F(ExploreViewTest, AGalleryTapSelectsTheRowATenthOfASecondLater)
{
    publish(3);
    showView();
    clock().advance(0.2);
    ExploreGalleryCell* first = view->galleryColumn(0).first();
    ExploreGalleryCell* second = view->galleryColumn(1).first();
    QTest::mouseClick(second, Qt::LeftButton);
    // The tap has changed neither the selection nor the flag at this point. Both follow in the
    // final 0.01 s, so the cover does not open with the previously selected row.
    clock().advance(0.09);
    EXPECT_EQ(view->store().selectedImage(), first->row()) << "a rebuild selects the first row";
    EXPECT_FALSE(view->isShowingProject());
    clock().advance(0.01);
    EXPECT_EQ(view->store().selectedImage(), second->row());
    EXPECT_TRUE(view->isShowingProject());
}

TEST_F(ExploreViewTest, ThePagerCoversTheScreenAtTheTappedRowUntilItCloses)
{
    platform::ui::PresentationRecorder recorder(false);
    publish(5);
    showView();
    clock().advance(0.2);
    // With five pictures in four columns the fifth wraps to the first column, so R4 is its second
    // cell. A cell that is neither first in the list nor first in its row shows whether the pager
    // opens at the tapped picture.
    ExploreGalleryCell* cell = view->galleryColumn(0).at(1);
    ASSERT_EQ(cell->row()->ID(), "R4");
    QTest::mouseClick(cell, Qt::LeftButton);
    clock().advance(0.1);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().className, "ExploreImageView");
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    auto* pager = dynamic_cast<ExploreImageView*>(view->pagerCover());
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->currentImage, cell->row());
    // The pager gets the whole list and not just the tapped picture, so it can move on to the
    // others.
    EXPECT_EQ(pager->images, view->store().images());

    // Closing from inside the pager has to clear the view's flag right away; otherwise the screen
    // would go on reporting a cover that is no longer there.
    pager->dismiss();
    EXPECT_FALSE(view->isShowingProject());
    // A widget released with deleteLater lives until its deferred delete event is handled, and no
    // event loop runs here, so the event is delivered by hand. After that the view's pointer to
    // the cover must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->pagerCover());
}

TEST_F(ExploreViewTest, TryThisInThePagerHandsThePromptToTheOwnerAndClosesThePager)
{
    platform::ui::PresentationRecorder recorder(true);
    publish(3);
    showView();
    clock().advance(0.2);
    // The first cell of column 2 is picture 2, hence the expected text "prompt 2".
    QTest::mouseClick(view->galleryColumn(2).first(), Qt::LeftButton);
    clock().advance(0.1);
    auto* pager = dynamic_cast<ExploreImageView*>(view->pagerCover());
    ASSERT_NE(pager, nullptr);
    pager->tryThis();
    clock().runPending();
    // The prompt travels through KestruneUser's lastPrompt, as onRecreate takes no argument. This
    // is the same callback that the IMAGE button uses.
    EXPECT_EQ(KestruneUser::shared().lastPrompt, "prompt 2");
    EXPECT_EQ(calls, QStringList{"onRecreate"});
    EXPECT_FALSE(view->isShowingProject());
    EXPECT_FALSE(platform::ui::Presenter::isPresented(pager));
}



TEST_F(ExploreViewTest, TheVideoQueueCoverFollowsItsFlag)
{
    platform::ui::PresentationRecorder recorder(false);
    showView();
    // The flag drives the cover: setting it presents the queue at once, without any clock step.
    view->setShowVideoQueueView(true);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().className, "VideoQueueView");
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    QPointer<QWidget> cover = view->videoQueueCover();
    // Dismissed through the presenter instead of the flag, to check the other direction: when the
    // cover goes by itself, the flag must fall back to false.
    platform::ui::Presenter::dismiss(cover, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
    EXPECT_FALSE(view->showVideoQueueView());
}

TEST_F(ExploreViewTest, CopyPromptCopiesThatCellsPrompt)
{
    publish(3);
    showView();
    clock().advance(0.2);
    ExploreGalleryCell* third = view->galleryColumn(2).first();
    ASSERT_EQ(third->row()->ID(), "R2");
    // A context menu event carries a position within the widget and one on the screen, and the two
    // must describe the same point. sendEvent delivers it directly, so the menu exists as soon as
    // the call returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), third->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(third, &event);
    QMenu* menu = third->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Copy Prompt");
    menu->actions().first()->trigger();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "prompt 2");
    // The selection has no part in it.
    EXPECT_EQ(view->store().selectedImage()->ID(), "R0");
    // Closes the popup so that it does not stay open and take input meant for other widgets.
    menu->close();
}

TEST_F(ExploreViewTest, TheBannerPausesWhenHiddenAndStartsANewItemWhenShownAgain)
{
    const QString clip = platform::Resources::shared().path(QStringLiteral("___orvine_fx3_1"), QStringLiteral("mp4"));
    ASSERT_FALSE(clip.isEmpty()) << "the banner clip is a resource";
    showView();
    ExploreBanner* banner = view->banner();
    QMediaPlayer* player = banner->playerView()->player();
    // The start is bracketed as well: no item after 0.19 s, and one after 0.2 s that is already
    // playing.
    clock().advance(0.19);
    EXPECT_EQ(banner->itemsMade(), 0);
    clock().advance(0.01);
    EXPECT_EQ(banner->itemsMade(), 1);
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(clip));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);

    // Hiding pauses immediately, with no clock step in between, so a hidden screen does not go on
    // decoding video.
    view->hide();
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
    // Showing again does not resume the old item. It waits 0.2 s as the first showing did and then
    // makes a second one, which is why the counter is checked besides the playback state.
    view->show();
    clock().advance(0.19);
    EXPECT_EQ(banner->itemsMade(), 1);
    clock().advance(0.01);
    EXPECT_EQ(banner->itemsMade(), 2);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);

    // A showing that ends before its start plays nothing.
    view->hide();
    view->show();
    view->hide();
    // Long enough for the start of the cut-off showing to have come due. The count stays at 2, so
    // hiding has to cancel that start or make it do nothing.
    clock().advance(0.5);
    EXPECT_EQ(banner->itemsMade(), 2);
}

TEST_F(ExploreViewTest, ATapOnTheBannerShowsThePresetsAndCreatesAVideo)
{
    showView();
    EXPECT_FALSE(ModelManager::shared().showVideoPresets());
    // Both effects are checked without advancing the clock: unlike the preset id after a preset
    // tap, showVideoPresets is already set when the click returns.
    QTest::mouseClick(view->banner(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(ModelManager::shared().showVideoPresets());
    EXPECT_EQ(calls, QStringList{"onCreateVideo"});
}

TEST_F(ExploreViewTest, TheStoreRegistersOnceAndIgnoresNoticesBeforeTheFirstShowing)
{
    auto& center = platform::NotificationCenter::shared();
    // The centre is shared by the whole process and may have other observers, so the test compares
    // with a starting count instead of expecting exactly one.
    const int before = center.observerCount(QStringLiteral("IMAGE_GALLERY_UPDATED"));
    publish(2);
    make();
    // Two pictures are published, but the view has not been shown yet. The notice must be without
    // effect even after a full second, well past the loading delay.
    center.post(QStringLiteral("IMAGE_GALLERY_UPDATED"));
    clock().advance(1.0);
    EXPECT_TRUE(view->store().images().isEmpty());

    // Each round is long enough to load the gallery. Registering once per showing would leave
    // before + 3 observers, and every later notice would then rebuild the gallery three times.
    for (int showing = 0; showing < 3; ++showing) {
        view->show();
        clock().advance(0.2);
        view->hide();
    }
    EXPECT_EQ(center.observerCount(QStringLiteral("IMAGE_GALLERY_UPDATED")), before + 1);
    ASSERT_EQ(view->store().images().size(), 2);

    int emptyings = 0;
    QObject::connect(&view->store(), &ExploreDocumentStore::imagesChanged, view.get(), [&] {
        // A rebuild clears the list before filling it and signals the change while it is empty, so
        // counting the empty signals counts the rebuilds. The final size alone would look right
        // even after several.
        if (view->store().images().isEmpty())
            ++emptyings;
    });
    publish(5);
    center.post(QStringLiteral("IMAGE_GALLERY_UPDATED"));
    // The view was hidden at the end of the last round, so a registered store reloads out of sight
    // too. It needs just the pending turn here, not the 0.2 s of a showing.
    clock().runPending();
    EXPECT_EQ(emptyings, 1) << "one rebuild per notice";
    EXPECT_EQ(view->store().images().size(), 5);
}

TEST_F(ExploreViewTest, TheGearCoversTheScreenWithTheSettings)
{
    platform::ui::PresentationRecorder recorder(false);
    showView();
    QTest::mouseClick(view->settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(view->showSettings());
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().className, "NewSettingsView");
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    QPointer<NewSettingsView> cover = view->settingsCover();
    // As with the video queue, the cover is closed from outside and the flag has to follow it.
    // Flushing the deferred deletes then shows that the cover was released and not merely hidden.
    platform::ui::Presenter::dismiss(cover, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
    EXPECT_FALSE(view->showSettings());
}

TEST_F(ExploreViewTest, CloseDismissesTheScreensPresentationThenTellsTheOwner)
{
    platform::ui::PresentationRecorder recorder(false);
    window = std::make_unique<QWidget>();
    window->resize(1300, 900);
    window->show();
    auto* shown = new ExploreView(recordingCallbacks(), ExploreView::State{});
    QStringList order;
    // Copies the recording callback before the field is overwritten. The new callback holds that
    // copy by value and calls it, so the fixture's list is still filled.
    auto owner = shown->callbacks.onClose;
    shown->callbacks.onClose = [&, owner] {
        // Asks at the moment of the call, as the state after the click would be the same whichever
        // step came first.
        order << (platform::ui::Presenter::isPresented(shown) ? "still presented" : "dismissed");
        owner();
    };
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    platform::ui::Presenter::present(shown, window.get(), options);
    clock().runPending();
    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    // A single entry shows both the order and that the owner is told once, not once for the click
    // and again for the dismissal.
    EXPECT_EQ(order, QStringList{"dismissed"});
    EXPECT_EQ(calls, QStringList{"onClose"});
    ASSERT_EQ(recorder.dismissals.size(), 1);
    // Presented directly, the screen dismisses itself. Inside a host it is the host that gets
    // dismissed, as the host's own close test expects.
    EXPECT_EQ(recorder.dismissals.first().className, "ExploreView");
}

} // namespace

// The owner opens the prompt screen over whatever is on top when "Try this"
// reaches it: the pager has gone by then, so the prompt screen stays.
TEST_F(ExploreViewTest, TryThisOpensThePromptScreenOnceThePagerHasGone)
{
    platform::ui::PresentationRecorder recorder(true);
    publish(3);
    showView();
    // A guarded pointer, so that if the screen is destroyed along with the pager it becomes null
    // and the assertion near the end fails, instead of reading a dead object.
    QPointer<QWidget> promptScreen;
    bool pagerGoneFirst = false;
    // Replaces the recorder for this test, playing an owner that opens a screen of its own from
    // within the callback. Because of this, calls stays empty here.
    view->callbacks.onRecreate = [&] {
        QWidget* top = platform::ui::Presenter::topmostPresented(view.get());
        // A null result from topmostPresented also counts as gone, since the cast of a null
        // pointer is null. In that case the prompt screen is presented over the view itself.
        pagerGoneFirst = !qobject_cast<ExploreImageView*>(top);
        promptScreen = new QWidget;
        platform::ui::PresentationOptions options;
        platform::ui::Presenter::present(promptScreen, top ? top : view.get(), options);
    };
    clock().advance(0.2);
    QTest::mouseClick(view->galleryColumn(2).first(), Qt::LeftButton);
    clock().advance(0.1);
    auto* pager = dynamic_cast<ExploreImageView*>(view->pagerCover());
    ASSERT_NE(pager, nullptr);
    QTest::mouseClick(pager->tryThisButton(), Qt::LeftButton);
    clock().runPending();
    // The pager's deletion is carried out between two turns of the queue, so that anything still
    // tied to it is torn down before the checks. A prompt screen opened on top of the pager would
    // be lost here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock().runPending();
    EXPECT_TRUE(pagerGoneFirst);
    EXPECT_EQ(KestruneUser::shared().lastPrompt, "prompt 2");
    ASSERT_TRUE(promptScreen);
    EXPECT_TRUE(platform::ui::Presenter::isPresented(promptScreen));
    EXPECT_FALSE(view->isShowingProject());
    // Taken down within the test, so it is not still up when TearDown destroys the view it was
    // presented over.
    platform::ui::Presenter::dismiss(promptScreen, false);
}
