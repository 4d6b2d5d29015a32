// The presets grid offscreen: which records become cards (none for two or
// fewer, the third record first), four columns on the tablet idiom and two
// otherwise, the current card(s) by the job model's presetID when the grid
// is built, a card tap writing presetID at once and closing the grid 0.3 s
// later on the dispatch clock, the close button changing nothing, and the
// picture height rule.
#include "ai/screens/VideoPresetsView.h"

#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

VideoPresetType preset(qint64 id, const QString& name)
{
    VideoPresetType p;
    p.presetID = id;
    p.name = name;
    p.model = QStringLiteral("pixverse");
    p.iconPath = QStringLiteral("video_none.jpg");
    return p;
}

class VideoPresetsViewTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        ModelManager::resetShared();
        KestruneData::resetShared();
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().runAll();
        ModelManager::resetShared();
        KestruneData::resetShared();
    }

    void setCatalogue(int count)
    {
        QList<VideoPresetType>& presets = KestruneData::shared().videoPresetTypes;
        presets.clear();
        for (int i = 0; i < count; ++i)
            presets.append(preset(i, QStringLiteral("Preset %1").arg(i)));
    }

    // The grid presented full screen over a window, as the video effects screen does.
    VideoPresetsView* present()
    {
        window = std::make_unique<QWidget>();
        window->resize(1300, 900);
        window->show();
        auto* grid = new VideoPresetsView(QStringLiteral("VIDEO FX"));
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        platform::ui::Presenter::present(grid, window.get(), options);
        clock().runPending();
        QCoreApplication::processEvents();
        return grid;
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(VideoPresetsViewTest, TheFirstTwoRecordsAreNeverCards)
{
    struct Row {
        int records;
        QStringList names;
    } rows[] = {
        {0, {}},
        {1, {}},
        {2, {}},
        {3, {"Preset 2"}},
        {5, {"Preset 2", "Preset 3", "Preset 4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.records);
        setCatalogue(row.records);
        VideoPresetsView grid(QStringLiteral("VIDEO FX"));
        QStringList names;
        for (const VideoPresetType& p : grid.cardPresets())
            names.append(p.name);
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(grid.cards().size(), row.names.size());
        EXPECT_EQ(grid.titleLabel()->text(), QStringLiteral("VIDEO FX"));
    }
}

TEST_F(VideoPresetsViewTest, ColumnsFollowTheIdiom)
{
    setCatalogue(2 + 5);
    struct Row {
        platform::ui::DeviceIdiom idiom;
        int columns;
    } rows[] = {{platform::ui::DeviceIdiom::pad, 4}, {platform::ui::DeviceIdiom::phone, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.columns);
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        VideoPresetsView grid(QStringLiteral("VIDEO FX"));
        grid.resize(1300, 900);
        grid.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), row.columns);
        const QList<QWidget*> cards = grid.cards();
        ASSERT_EQ(cards.size(), 5);
        // The cards of the first row share its top; the next card starts a new row.
        for (int i = 1; i < row.columns; ++i) {
            EXPECT_EQ(cards.at(i)->y(), cards.at(0)->y()) << i;
            EXPECT_GT(cards.at(i)->x(), cards.at(i - 1)->x()) << i;
        }
        EXPECT_GT(cards.at(row.columns)->y(), cards.at(0)->y());
        EXPECT_EQ(cards.at(row.columns)->x(), cards.at(0)->x());
        // The first row clears the 60-point top padding under the heading.
        EXPECT_GE(cards.at(0)->mapTo(&grid, QPoint(0, 0)).y(), 60);
    }
}

TEST_F(VideoPresetsViewTest, CurrentCardsFollowThePresetIdWhenBuilt)
{
    QList<VideoPresetType>& presets = KestruneData::shared().videoPresetTypes;
    presets = {preset(0, "None"), preset(1, "Hidden"), preset(4, "A"), preset(6, "B"), preset(4, "A again")};
    struct Row {
        int presetID;
        QList<bool> current;
    } rows[] = {
        {4, {true, false, true}},   // duplicated ids are both current
        {6, {false, true, false}},
        {1, {false, false, false}}, // a record that is not a card
        {0, {false, false, false}},
        {99, {false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.presetID);
        ModelManager::shared().setPresetID(row.presetID);
        VideoPresetsView grid(QStringLiteral("VIDEO FX"));
        QList<bool> current;
        for (int i = 0; i < grid.cards().size(); ++i)
            current.append(grid.isCurrentCard(i));
        EXPECT_EQ(current, row.current);
        // The grid does not follow later changes.
        ModelManager::shared().setPresetID(6);
        for (int i = 0; i < grid.cards().size(); ++i)
            EXPECT_EQ(grid.isCurrentCard(i), row.current.at(i));
    }
}

TEST_F(VideoPresetsViewTest, ACardTapSetsThePresetAtOnceAndClosesTheGridLater)
{
    setCatalogue(6);
    platform::ui::PresentationRecorder recorder(true);
    QPointer<VideoPresetsView> grid = present();
    ASSERT_TRUE(platform::ui::Presenter::isPresented(grid));
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    QSignalSpy closed(grid.data(), &VideoPresetsView::dismissed);
    QSignalSpy changed(&ModelManager::shared(), &ModelManager::presetIDChanged);

    // A click on the caption part of the third card.
    QWidget* card = grid->cards().at(2);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 4));
    EXPECT_EQ(ModelManager::shared().presetID(), 4);
    EXPECT_EQ(changed.size(), 1);
    clock().advance(0.29);
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(platform::ui::Presenter::isPresented(grid));
    // A second tap within the delay writes again.
    grid->selectCard(0);
    EXPECT_EQ(ModelManager::shared().presetID(), 2);
    clock().advance(0.01);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(recorder.dismissals.size(), 1);
    clock().advance(0.3);
    EXPECT_EQ(closed.size(), 1) << "the second delayed close finds the grid closed";
    EXPECT_EQ(recorder.dismissals.size(), 1);
}

TEST_F(VideoPresetsViewTest, TheCloseButtonClosesAtOnceAndKeepsThePreset)
{
    setCatalogue(4);
    ModelManager::shared().setPresetID(3);
    platform::ui::PresentationRecorder recorder(true);
    QPointer<VideoPresetsView> grid = present();
    QSignalSpy closed(grid.data(), &VideoPresetsView::dismissed);
    QTest::mouseClick(grid->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(ModelManager::shared().presetID(), 3);
}

TEST_F(VideoPresetsViewTest, PicturesFillTheirColumnUpTo200PointsHigh)
{
    struct Row {
        double width;
        QSize picture;
        double height;
    } rows[] = {
        {320, {320, 180}, 180},   // wide: as high as its aspect ratio gives
        {400, {100, 300}, 200},   // tall: cropped to 200
        {100, {100, 100}, 100},
        {160, {}, 90},            // missing: a 16:9 frame
        {800, {320, 180}, 200},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(VideoPresetsView::cardHeight(row.width, row.picture), row.height) << row.width;
    EXPECT_EQ(VideoPresetsView::cardPadding(platform::ui::DeviceIdiom::pad), 12);
    EXPECT_EQ(VideoPresetsView::cardPadding(platform::ui::DeviceIdiom::phone), 2);
}

} // namespace
