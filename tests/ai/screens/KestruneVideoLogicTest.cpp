// The image-to-video screen's decisions without widgets: the prompt a create
// sends (cut below the limit, empty for the placeholder and tiny texts), how
// start images are framed, the provider of each length, the cancel button's
// place, the idea chips and the screen's states.
#include "ai/screens/KestruneVideoLogic.h"

#include "catalogue/PromptDetail.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(KestruneVideoLogicTest, TheSentPromptStaysBelowTheLimitAndIgnoresThePlaceholder)
{
    // The frame is passed along with every text so that sentPrompt can tell the placeholder apart
    // from words the user typed. The placeholder row comes out empty although it is far longer
    // than the three-character minimum.
    const KestrunePromptFrame frame(KestruneVideoLogic::frameSettings());
    struct Row {
        const char* name;
        QString text;
        QString sent;
    };
    const QString letters = QString(600, QLatin1Char('a'));
    const Row rows[] = {
        {"600 characters", letters, letters.left(499)},
        {"exactly the limit", letters.left(500), letters.left(499)},
        {"just below the limit", letters.left(499), letters.left(499)},
        {"three characters", "abc", "abc"},
        {"two characters", "ab", ""},
        {"one character", "a", ""},
        {"empty", "", ""},
        {"the placeholder", "[Optional] Add camera movement.", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KestruneVideoLogic::sentPrompt(frame, row.text), row.sent);
    }
    // 500 emoji are 1000 UTF-16 units; the cut counts what the user sees.
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(500);
    // Each face is a surrogate pair, so the expected 499 faces are 998 UTF-16 units. A cut at 499
    // units would keep 249 faces and half of another.
    EXPECT_EQ(KestruneVideoLogic::sentPrompt(frame, faces), QString::fromUtf8("\xF0\x9F\x98\x80").repeated(499));
}

TEST(KestruneVideoLogicTest, StartImagesFillAPortraitOrLandscapeFrameCentred)
{
    struct Row {
        QSize source;
        QSize framed;
        KestruneVideoLogic::Orientation orientation;
    };
    // Portrait needs a height strictly greater than the width, so the square counts as landscape
    // and one pixel either way decides (401 x 400 against 400 x 401).
    const Row rows[] = {
        {{300, 400}, {768, 1280}, KestruneVideoLogic::Orientation::portrait},
        {{400, 300}, {1280, 768}, KestruneVideoLogic::Orientation::landscape},
        {{500, 500}, {1280, 768}, KestruneVideoLogic::Orientation::landscape},
        {{401, 400}, {1280, 768}, KestruneVideoLogic::Orientation::landscape},
        {{400, 401}, {768, 1280}, KestruneVideoLogic::Orientation::portrait},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(row.source.width()).arg(row.source.height()).toStdString());
        QImage source(row.source, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        EXPECT_EQ(KestruneVideoLogic::orientation(row.source), row.orientation);
        const QImage framed = KestruneVideoLogic::preparedStartImage(source);
        EXPECT_EQ(framed.size(), row.framed);
        // The picture is scaled until it covers the frame, not until it fits inside. 300 x 400
        // grows by 3.2 to 960 x 1280 and loses 96 columns on each side to reach 768, so no bare
        // border reaches the corner.
        EXPECT_EQ(framed.pixelColor(0, 0).rgb(), QColor(Qt::darkCyan).rgb()) << "the frame is filled to its corners";
    }

    // A wide picture in three bands keeps only its middle: the overflow is
    // cut equally on both sides.
    QImage bands(900, 100, QImage::Format_RGB32);
    {
        QPainter painter(&bands);
        painter.fillRect(0, 0, 300, 100, Qt::red);
        painter.fillRect(300, 0, 300, 100, Qt::green);
        painter.fillRect(600, 0, 300, 100, Qt::blue);
    }
    // 900 x 100 must grow by 7.68 to reach the height of 768, which makes it 6912 wide. Cutting
    // 2816 from each side leaves source columns of about 367 to 533, well inside the green band at
    // 300 to 599.
    const QImage middle = KestruneVideoLogic::preparedStartImage(bands);
    ASSERT_EQ(middle.size(), QSize(1280, 768));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1279, 767), QPoint(640, 384)})
        EXPECT_EQ(middle.pixelColor(p).rgb(), QColor(Qt::green).rgb());
    // A null picture stays null instead of becoming an empty frame, so a caller can still tell
    // that there is no start image.
    EXPECT_TRUE(KestruneVideoLogic::preparedStartImage(QImage()).isNull());
}

TEST(KestruneVideoLogicTest, FiveSecondsGoToPixverseAndTenToRunway)
{
    EXPECT_EQ(KestruneVideoLogic::provider(5), KestruneVideoLogic::Provider::pixverse);
    EXPECT_EQ(KestruneVideoLogic::provider(10), KestruneVideoLogic::Provider::runway);
}

TEST(KestruneVideoLogicTest, TheCancelButtonIsASquareThirtyPointsLeftOfCreateLevelWithItsCentre)
{
    struct Row {
        QRect create;
        QRect cancel;
    };
    // The side of the square is the create button's height, and its left edge is create's left
    // less 30 less half that side: 100 - 30 - 24 = 46, and 400 - 30 - 20 = 350.
    const Row rows[] = {
        {{100, 20, 320, 48}, {46, 20, 48, 48}},
        {{400, 10, 200, 40}, {350, 10, 40, 40}},
    };
    for (const Row& row : rows) {
        const QRect cancel = KestruneVideoLogic::cancelButtonFrame(row.create);
        EXPECT_EQ(cancel, row.cancel);
        EXPECT_EQ(cancel.center().y(), row.create.center().y());
        // Half the width is added by hand because QRect::center() rounds down for even sizes: it
        // gives 69 for a left of 46 and a width of 48, which would make the distance 31.
        EXPECT_EQ(row.create.left() - (cancel.left() + cancel.width() / 2), 30);
    }
}

TEST(KestruneVideoLogicTest, IdeasAreAddFirstThenTheUsersThenCategoryOneAndAppendAfterAComma)
{
    QList<PromptDetail> details;
    for (const auto& [category, text] :
         QList<std::pair<int, QString>>{{0, "a picture idea"}, {1, "slow pan"}, {2, "other"}, {1, "zoom in"}}) {
        PromptDetail detail;
        detail.categoryID = category;
        detail.detail = text;
        details.append(detail);
    }
    // Only category 1 is taken from the catalogue, in catalogue order, so "slow pan" and "zoom in"
    // stay in sequence though another entry lies between them.
    EXPECT_EQ(KestruneVideoLogic::ideaList({"orbit", "dolly"}, details),
              (QStringList{"+", "orbit", "dolly", "slow pan", "zoom in"}));

    struct Row {
        QString view;
        QString text;
    };
    for (const Row& row : {Row{"[Optional] Add camera movement.", "slow pan"}, Row{"", "slow pan"},
                           Row{"drone shot", "drone shot, slow pan"}}) {
        EXPECT_EQ(KestruneVideoLogic::textWithIdea(row.view, "slow pan"), row.text);
    }
}

TEST(KestruneVideoLogicTest, StatesFollowImagesJobsVideosAndCancel)
{
    using State = KestruneVideoLogic::State;
    KestruneVideoLogic logic;
    EXPECT_EQ(logic.state(), State::idle);
    logic.startImageDropped();
    EXPECT_EQ(logic.state(), State::ready);
    // The argument tells whether the job runs on the shared job model. It decides
    // waitsOnJobModel() until busyEnded() clears it.
    logic.busyStarted(true);
    EXPECT_EQ(logic.state(), State::busy);
    EXPECT_TRUE(logic.waitsOnJobModel());
    logic.busyEnded();
    EXPECT_FALSE(logic.waitsOnJobModel());
    logic.videoShown();
    EXPECT_EQ(logic.state(), State::showingVideo);
    EXPECT_TRUE(logic.extendEnabled());

    // A dropped image waits for the next create; the video stays, extend goes.
    logic.startImageDropped();
    EXPECT_EQ(logic.state(), State::showingVideo);
    EXPECT_FALSE(logic.extendEnabled());

    logic.busyStarted(false);
    EXPECT_FALSE(logic.waitsOnJobModel()) << "a runway job is not the job model's";
    // The cancel is reported before the busy state ends, and the video shown earlier does not come
    // back: the state falls to ready, not to showingVideo.
    logic.cancelled();
    logic.busyEnded();
    EXPECT_EQ(logic.state(), State::ready) << "cancel shows the start image again";

    logic.videoShown();
    // Unlike startImageDropped(), which leaves a shown video in place, startImageSet() replaces it
    // at once.
    logic.startImageSet();
    EXPECT_EQ(logic.state(), State::ready);
    EXPECT_FALSE(logic.extendEnabled());
}

} // namespace
