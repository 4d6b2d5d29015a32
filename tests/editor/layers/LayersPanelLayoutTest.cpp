// The layers panel's numbers and small decisions without widgets: sizes by
// idiom, where the strips and header pieces go, the blend-mode sheet's
// titles, and the exchanges one drag step reports.
#include "editor/panels/LayersPanelLayout.h"

#include <gtest/gtest.h>

using namespace layers_panel;
using platform::ui::DeviceIdiom;

namespace {

// Each idiom has one row of expected numbers, compared with what metricsFor returns and then with
// the frames computed from those metrics. The phone and mac rows are identical, so a change made
// for one of them alone must split them here.
TEST(LayersPanelLayout, SizesFollowTheIdiom)
{
    struct Case {
        DeviceIdiom idiom;
        double row, header, radius, font;
        QRectF square, icon;
        double spacing, stripHeight, rightMargin;
    };
    const Case cases[] = {
        {DeviceIdiom::pad, 68, 40, 6, 12, {5, 5, 58, 58}, {10, 10, 48, 48}, 6, 20, 8},
        {DeviceIdiom::phone, 92, 50, 10, 16, {6, 6, 80, 80}, {10, 10, 70, 70}, 5, 50, 25},
        {DeviceIdiom::mac, 92, 50, 10, 16, {6, 6, 80, 80}, {10, 10, 70, 70}, 5, 50, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.idiom));
        const Metrics m = metricsFor(c.idiom);
        EXPECT_EQ(m.rowHeight, c.row);
        EXPECT_EQ(m.sectionHeaderHeight, c.header);
        EXPECT_EQ(m.cardCornerRadius, c.radius);
        EXPECT_EQ(m.headerFontSize, c.font);
        EXPECT_EQ(m.backgroundSquare, c.square);
        EXPECT_EQ(m.iconFrame, c.icon);
        EXPECT_EQ(m.stripSpacing, c.spacing);
        EXPECT_EQ(m.stripHeight, c.stripHeight);
        EXPECT_EQ(m.stripRightMargin, c.rightMargin);

        // The strip keeps 140 by its height and its right margin, centred
        // vertically in the row; four equal buttons with the spacing between.
        const QRectF strip = buttonStripFrame(m, panelWidth, m.rowHeight);
        // The width is 140 whatever the idiom. On pad the strip is 20 high in a row of 68, so its
        // top is 24 and its bottom 44, leaving the same 24 below.
        EXPECT_EQ(strip.size(), QSizeF(140, c.stripHeight));
        EXPECT_EQ(panelWidth - strip.right(), c.rightMargin);
        EXPECT_EQ(strip.top(), m.rowHeight - strip.bottom());
        const QRectF first = stripButtonFrame(m, strip, 0);
        const QRectF last = stripButtonFrame(m, strip, 3);
        EXPECT_DOUBLE_EQ(first.left(), strip.left());
        EXPECT_DOUBLE_EQ(last.right(), strip.right());
        EXPECT_DOUBLE_EQ(stripButtonFrame(m, strip, 1).left() - first.right(), c.spacing);
        // The three gaps come out of the 140: on pad each button is (140 - 3 * 6) / 4 = 30.5 wide,
        // on phone (140 - 3 * 5) / 4 = 31.25.
        EXPECT_DOUBLE_EQ(first.width(), last.width());

        // The "IMAGE" label starts after the square and sits in the row's middle.
        const QRectF label = imageLabelFrame(m);
        EXPECT_GT(label.left(), m.backgroundSquare.right());
        EXPECT_EQ(label.top(), m.rowHeight - label.bottom());
    }
}

TEST(LayersPanelLayout, HeaderPieces)
{
    EXPECT_EQ(headerTitleFrame(DeviceIdiom::phone, 244), QRectF(96, 5, 100, 40));
    EXPECT_EQ(headerTitleFrame(DeviceIdiom::pad, 244), QRectF(98, 5, 100, 40));
    EXPECT_EQ(headerImportFrame(), QRectF(15, 5, 40, 40));
    // The close button follows the panel's width: 244 - 15 - 40 = 189, the same 15 margin the
    // import button has on the left.
    EXPECT_EQ(headerCloseFrame(244), QRectF(189, 5, 40, 40));
}

TEST(LayersPanelLayout, TheSheetMarksOnlyTheCurrentCode)
{
    const QStringList plain{"Normal", "Screen", "Multiply", "Overlay", "ColorBurn", "ColorDodge", "Difference"};
    // Codes pair with the titles by position. They have gaps and are out of order (7 stands before
    // 4), so a code can't serve as an index into the list.
    const QList<qint64> codes{0, 1, 3, 7, 4, 6, 10};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        QStringList expected = plain;
        expected[i] = QStringLiteral("\u2022 ") + plain.at(i);
        EXPECT_EQ(blendModeSheetTitles(codes.at(i)), expected) << codes.at(i);
        EXPECT_EQ(blendModeEntries().at(i).code, codes.at(i));
    }
    // Codes in the gaps (2, 5, 8), above the last (11) and below zero all leave every title
    // unmarked.
    for (qint64 unknown : {2, 5, 8, 11, -1})
        EXPECT_EQ(blendModeSheetTitles(unknown), plain) << unknown;
}

TEST(LayersPanelLayout, AStepIsReportedAsExchangesWithEachRowPassed)
{
    struct Case {
        const char* name;
        int from, to;
        QList<QPair<QString, QString>> exchanges;
    };
    const QStringList rows{"A", "B", "C", "D"};
    // The exchanges name the moved row first and run from its nearest neighbour outwards. Target 4
    // is one past the last index of four rows and gives an empty list, as a step from a row to
    // itself does.
    const Case cases[] = {
        {"one row down", 0, 1, {{"A", "B"}}},
        {"one row up", 2, 1, {{"C", "B"}}},
        {"three rows down", 0, 3, {{"A", "B"}, {"A", "C"}, {"A", "D"}}},
        {"two rows up", 3, 1, {{"D", "C"}, {"D", "B"}}},
        {"no move", 2, 2, {}},
        {"outside the list", 1, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto exchanges = reorderExchanges(rows, c.from, c.to);
        EXPECT_EQ(exchanges, c.exchanges);
        // Without exchanges there is nothing to play, and the case with target 4 must not reach
        // move(), which needs both indexes inside the list.
        if (c.exchanges.isEmpty())
            continue;
        // Playing the exchanges on the list gives the moved list.
        QStringList played = rows;
        // From 0 to 3 the list runs ABCD, BACD, BCAD, BCDA. Both IDs are looked up anew for every
        // swap, since the one before has shifted the moved row.
        for (const auto& [moved, other] : exchanges)
            played.swapItemsAt(played.indexOf(moved), played.indexOf(other));
        QStringList moved = rows;
        moved.move(c.from, c.to);
        EXPECT_EQ(played, moved);
    }
}

} // namespace
