// The tool, preset and element cells: configuration and looks, tooltips,
// frames, the element tile's border in pixels, and the press feedback on the
// virtual clock.
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/panels/AnnotatedPhotoCell.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/ElementCell.h"
#include "editor/panels/FilterPickerCell.h"
#include "editor/panels/FilterToolType.h"
#include "editor/panels/PressFeedbackEffect.h"
#include "editor/panels/ToolPickerCell.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads the palette, not what is painted. A label under a parent whose background role is Base
// draws with Text by default, so this check can pass while the caption shows another colour;
// ToolCaptionInsideAScrollViewportDrawsInItsColour covers that in pixels.
QColor labelColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// The catalogue manager and the localization table are both process-wide, so each test loads the
// first and clears both when it ends. With an empty table a title is its own key, which the
// captions expected below rely on.
class PickerCellsTest : public testing_support::ServicesTest {
protected:
    // Help texts for the tooltips come from this load, so it must run before any cell is asked for
    // one.
    void SetUp() override { OELoadManager::shared().loadData(); }
    void TearDown() override
    {
        OELoadManager::resetShared();
        platform::ui::setLocalizationTable({});
    }
};

TEST_F(PickerCellsTest, ToolCellShowsTheToolAndResetsWhenReused)
{
    ToolPickerCell cell(QRect(0, 0, 64, 64));
    EXPECT_FALSE(cell.name.has_value());
    EXPECT_EQ(cell.iconView->size(), QSize(28, 28));
    // QRect::center works in whole pixels: the tile's centre is 63 / 2 = 31, and a 28-pixel icon
    // starting at 18 ends at 45, which gives (18 + 45) / 2 = 31 too.
    EXPECT_EQ(cell.iconView->geometry().center(), QRect(0, 0, 64, 64).center());
    // The label is added first, so the icon draws above it.
    EXPECT_LT(cell.children().indexOf(cell.titleLabel), cell.children().indexOf(cell.iconView));
    // The label starts at row 45, the icon's last row, so the two overlap by one row and their
    // stacking order matters.
    EXPECT_EQ(cell.titleLabel->geometry(), QRect(0, 45, 64, 12));

    // Every look is set away from its default here, so the second configure has something to undo.
    cell.configure(FilterToolType::temperature);
    cell.setActive(true);
    EXPECT_TRUE(cell.active);
    EXPECT_EQ(labelColour(cell.titleLabel), cell.BUTTON_TINT_COLOR);
    EXPECT_EQ(cell.iconView->tintColour(), cell.BUTTON_TINT_COLOR);
    EXPECT_EQ(cell.titleLabel->font(), *cell.FONT_BOLD);

    // Reused for another tool: inactive again, normal colour and font.
    cell.configure(FilterToolType::color);
    EXPECT_FALSE(cell.active);
    EXPECT_EQ(cell.name, QString("color"));
    // No table is loaded, so this is the key "Hue" in capitals. The raw value stays "color": the
    // name identifies the tool and the title is only for display.
    EXPECT_EQ(cell.titleLabel->text(), "HUE");
    EXPECT_EQ(labelColour(cell.titleLabel), cell.BUTTON_NORMAL_COLOR);
    EXPECT_EQ(cell.iconView->tintColour(), cell.BUTTON_NORMAL_COLOR);
    EXPECT_EQ(cell.titleLabel->font(), *cell.FONT_NORMAL);
    EXPECT_EQ(cell.FONT_NORMAL->family(), platform::ui::fontNamed("Avenir-Light", 9).family());
    EXPECT_TRUE(cell.iconView->rendersAsTemplate());
    // Equal cache keys mean the view shares the very image the resources hold. The tint is applied
    // when drawing, so the glyph itself is never recoloured.
    EXPECT_EQ(cell.iconView->image().cacheKey(), platform::Resources::shared().image("icon-color").cacheKey());

    // The caption follows the localization table.
    platform::ui::setLocalizationTable({{"Hue", "Colour"}});
    // The table is consulted before the capitals are applied: "Hue" finds "Colour", which is then
    // shown as "COLOUR". A lookup of the capitalised title would miss the entry.
    cell.configure(FilterToolType::color);
    EXPECT_EQ(cell.titleLabel->text(), "COLOUR");
}

TEST_F(PickerCellsTest, ToolCellIconIsTheGlyphInTheTint)
{
    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, Qt::black);
    strip.setPalette(palette);
    strip.resize(64, 64);
    // The strip owns the cell as its child and deletes it.
    auto* cell = new ToolPickerCell(QRect(0, 0, 64, 64), &strip);
    cell->configure(FilterToolType::contrast);

    // The half-filled disc: its filled left half is solid ink in the tint.
    const auto brightestInIcon = [&] {
        const QImage shot = strip.grab().toImage();
        const QRect icon = cell->iconView->geometry();
        int best = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                best = std::max(best, qGray(shot.pixel(x, y)));
        return best;
    };
    const int normal = brightestInIcon();
    cell->setActive(true);
    const int active = brightestInIcon();
    // 0.8 × 255 = 204, with 3 levels of slack for rounding. The active tint is opaque white, so
    // its solid part must reach exactly 255.
    EXPECT_NEAR(normal, 204, 3);  // white at 0.8 on black
    EXPECT_EQ(active, 255);
}

// In the editor the cells sit in a collection's viewport, whose ground is the Base role; the
// caption must still draw in its own colour there, not in the dark Text colour.
TEST_F(PickerCellsTest, ToolCaptionInsideAScrollViewportDrawsInItsColour)
{
    QAbstractScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.resize(80, 80);
    QPalette palette = area.viewport()->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Window, Qt::black);
    // With Text as black as the ground, a caption drawn in that role would leave no bright pixel
    // at all.
    palette.setColor(QPalette::Text, Qt::black);
    area.viewport()->setPalette(palette);
    auto* cell = new ToolPickerCell(QRect(0, 0, 70, 70), area.viewport());
    cell->configure(FilterToolType::contrast);
    cell->setActive(true);

    const QImage shot = area.viewport()->grab().toImage();
    // These are cell coordinates, valid in the viewport's picture because the cell is at its
    // origin.
    const QRect caption = cell->titleLabel->geometry();
    // Only the brightest pixel counts, since the thin strokes of small text are mostly blended
    // with the ground.
    int brightest = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            brightest = std::max(brightest, qGray(shot.pixel(x, y)));
    EXPECT_GT(brightest, 200) << "the caption drew dark on the dark strip";
}

TEST_F(PickerCellsTest, ToolCellTooltipIsTheControlHelpText)
{
    ToolPickerCell cell(QRect(0, 0, 64, 64));
    EXPECT_FALSE(cell.toolTipText().has_value());
    cell.show();
    // One event serves both sends below. sendEvent delivers it at once, so the tip can be read on
    // the next line.
    QHelpEvent event(QEvent::ToolTip, QPoint(10, 10), cell.mapToGlobal(QPoint(10, 10)));

    // A name without help text shows no tip.
    cell.name = QStringLiteral("noSuchControl");
    EXPECT_FALSE(cell.toolTipText().has_value());
    QApplication::sendEvent(&cell, &event);
    // This case has to come before the one that shows a tip: QToolTip's text belongs to the whole
    // application, and an earlier tip could still be read here.
    EXPECT_TRUE(QToolTip::text().isEmpty());

    cell.configure(FilterToolType::color);
    const std::optional<QString> help = OELoadManager::shared().getControlHelpText("color");
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(*help, "Tints the layer toward a colour");
    EXPECT_EQ(cell.toolTipText(), help);
    QApplication::sendEvent(&cell, &event);
    EXPECT_EQ(QToolTip::text(), *help);
    // Dismissed for the same reason, so that the tip does not linger into later tests.
    QToolTip::hideText();
}

TEST_F(PickerCellsTest, MissingIconLeavesCaptionNameAndTooltip)
{
    // Resources with the tables and strings but without the tool icons.
    QTemporaryDir dir;
    const QString shipped = platform::Resources::shared().root();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("tables")));
    // The files are copied while the shared resources still answer from the shipped folder; after
    // the variable changes, their paths would lead into the new one.
    for (const char* table : {"control_types.txt", "OEPresetTypes.txt", "OEElementTypes.txt"})
        ASSERT_TRUE(QFile::copy(platform::Resources::shared().path(table), dir.filePath(QString("tables/") + table)));
    const QByteArray previous = qgetenv("VISTALOOM_RESOURCES");
    // The variable must be in place before the scoped services are built and is put back after
    // they are gone, so no resources outside the block look in the temporary folder.
    qputenv("VISTALOOM_RESOURCES", dir.path().toLocal8Bit());
    {
        testing_support::ScopedServices own;
        // The manager loaded in SetUp holds the shipped catalogue. Without this reset the test
        // would not show that the copied tables are enough.
        OELoadManager::resetShared();
        OELoadManager::shared().loadData();
        ToolPickerCell cell(QRect(0, 0, 64, 64));
        cell.configure(FilterToolType::exposure);
        // A missing icon leaves a null image and does not stop configure: the caption, name and
        // tooltip are still filled in. The checks in this block are all EXPECT, since an ASSERT
        // would return before the variable is restored.
        EXPECT_TRUE(cell.iconView->image().isNull());
        EXPECT_EQ(cell.titleLabel->text(), "EXPOSURE");
        EXPECT_EQ(cell.name, QString("exposure"));
        EXPECT_EQ(cell.toolTipText(), OELoadManager::shared().getControlHelpText("exposure"));
        EXPECT_TRUE(cell.toolTipText().has_value());
        // Drops the manager that was loaded from the temporary folder before that folder and the
        // scoped services go away.
        OELoadManager::resetShared();
    }
    qputenv("VISTALOOM_RESOURCES", previous);
}

TEST_F(PickerCellsTest, PresetCellFramesAndLooks)
{
    // The label starts 20 above the bottom and is 26 high, so it reaches 6 below the cell.
    // Fractions are dropped: width 80.5 becomes 80, and in the next check 120.9 - 20 = 100.9
    // becomes 100.
    EXPECT_EQ(FilterPickerCell::titleLabelFrame(QSizeF(80.5, 90)), QRectF(0, 70, 80, 26));
    EXPECT_EQ(FilterPickerCell::titleLabelFrame(QSizeF(100, 120.9)), QRectF(0, 100, 100, 26));

    FilterPickerCell cell(QRect(0, 0, 80, 90));
    EXPECT_EQ(cell.titleLabel->geometry(), QRect(0, 70, 80, 26));
    // A square as wide as the cell, centred in its height: (90 - 80) / 2 = 5.
    EXPECT_EQ(cell.thumbnailImageView->geometry(), QRect(0, 5, 80, 80));
    EXPECT_TRUE(cell.showToolsView->isHidden());
    ASSERT_TRUE(cell.showToolsIcon.has_value());
    EXPECT_EQ(cell.showToolsView->image().cacheKey(), cell.showToolsIcon->cacheKey());
    // Qt paints siblings in child order, so the tools icon must come last to lie over both the
    // thumbnail and the caption.
    const QObjectList order = cell.children();
    EXPECT_LT(order.indexOf(cell.thumbnailImageView), order.indexOf(cell.titleLabel));
    EXPECT_LT(order.indexOf(cell.titleLabel), order.indexOf(cell.showToolsView));

    cell.layoutContent();
    // Layout takes 5 off each side of the width, leaving 80 - 10 = 70, and centres again: (90 -
    // 70) / 2 = 10. The tools icon is centred the same way, at (80 - 40) / 2 = 20 and (90 - 40) /
    // 2 = 25.
    EXPECT_EQ(cell.thumbnailImageView->geometry(), QRect(5, 10, 70, 70));
    EXPECT_EQ(cell.showToolsView->geometry(), QRect(20, 25, 40, 40));

    // Active and selected are separate states: active dims the thumbnail and shows the tools icon,
    // while selected changes the caption's colour and font.
    cell.setActive(true);
    EXPECT_DOUBLE_EQ(cell.thumbnailImageView->alpha(), 0.3);
    EXPECT_FALSE(cell.showToolsView->isHidden());
    cell.setActive(false);
    EXPECT_DOUBLE_EQ(cell.thumbnailImageView->alpha(), 1.0);
    EXPECT_TRUE(cell.showToolsView->isHidden());

    cell.setSelected(true);
    EXPECT_EQ(labelColour(cell.titleLabel), cell.BUTTON_TINT_COLOR);
    EXPECT_EQ(cell.titleLabel->font(), *cell.FONT_BOLD);
    cell.setSelected(false);
    EXPECT_EQ(labelColour(cell.titleLabel), cell.BUTTON_NORMAL_COLOR);
    EXPECT_EQ(cell.titleLabel->font(), *cell.FONT_NORMAL);
}

TEST_F(PickerCellsTest, FreshElementTileShowsThePlaceholderWithoutBadge)
{
    ElementCell cell(QRect(0, 0, 100, 70));
    // The placeholder is 94 by 60 and centred: (100 - 94) / 2 = 3 and (70 - 60) / 2 = 5.
    EXPECT_EQ(cell.thumbnailImageView->geometry(), QRect(3, 5, 94, 60));
    EXPECT_EQ(cell.thumbnailImageView->image().cacheKey(),
              platform::Resources::shared().image("iconBackground.png").cacheKey());
    EXPECT_EQ(cell.thumbnailImageView->backgroundColour(), QColor(Qt::black));
    EXPECT_TRUE(cell.videoIconView->isHidden());
    EXPECT_EQ(cell.videoIconView->geometry(), QRect(0, 2, 20, 20));
    ASSERT_TRUE(cell.videoIconImage.has_value());
    EXPECT_EQ(cell.elementID, 0);
    // The label has no parent widget, so it is not drawn in the tile and the cell's own pointer
    // must keep it alive. Selecting still recolours it.
    EXPECT_EQ(cell.titleLabel->parent(), nullptr);
    cell.setSelected(true);
    EXPECT_EQ(labelColour(cell.titleLabel.get()), cell.BUTTON_TINT_COLOR);
}

TEST_F(PickerCellsTest, ElementTileCentresItsThumbnailOnEveryResize)
{
    // A grid may lay the tile out while the reused cell still has an
    // earlier frame, and give it its own frame afterwards.
    struct Case {
        const char* name;
        bool laidOut;
        QSize tile;
        QRect thumbnail; // after the cell takes the tile's frame
    };
    const Case cases[] = {
        {"laid out at a larger tile size", true, QSize(200, 116), QRect(0, 0, 200, 116)},
        {"laid out at a smaller tile size", true, QSize(60, 40), QRect(0, 0, 60, 40)},
        {"not laid out: the placeholder", false, QSize(200, 116), QRect(53, 28, 94, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting frame differs from every tile size below. Centred in it, a 60-wide
        // thumbnail would sit at (120 - 60) / 2 = 30, so a cell that did not centre again on
        // resize would miss the expected 0.
        ElementCell cell(QRect(0, 0, 120, 69));
        OEElementType type;
        if (c.laidOut)
            cell.layoutContent(type, c.tile.width(), c.tile.height());
        // The thumbnail's frame is relative to the cell, so the offset of (40, 300) must not show
        // up in it. The placeholder keeps its size and lands at (200 - 94) / 2 = 53 and (116 - 60)
        // / 2 = 28.
        cell.setGeometry(QRect(QPoint(40, 300), c.tile));
        cell.show(); // a hidden widget hears of its new size when it shows
        EXPECT_EQ(cell.thumbnailImageView->geometry(), c.thumbnail);
    }
}

TEST_F(PickerCellsTest, SkyTileFillsWithoutBorderElementTileHasTheGreyBorder)
{
    // A wide red picture: filling a tall tile crops it, fitting leaves black bands.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);

    struct Row {
        const char* label;
        bool sky;
        QColor edge;    // the thumbnail's left edge, half way down
        QColor inside;  // two points inside, near the top
    };
    const Row rows[] = {
        {"sky", true, QColor(Qt::red), QColor(Qt::red)},
        {"element", false, ElementCell::borderColour(), QColor(Qt::black)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ElementCell cell(QRect(0, 0, 100, 100));
        cell.thumbnailImageView->setImage(picture);
        OEElementType type;
        type.skyLayer = row.sky;
        // In the 80 by 80 thumbnail a sky picture is scaled by 0.8 to 160 by 80 and loses 40 on
        // each side. An element picture is scaled by 0.4 to 80 by 40, which leaves bands of 20
        // above and below.
        cell.layoutContent(type, 80, 80);
        EXPECT_EQ(cell.thumbnailImageView->geometry(), QRect(10, 10, 80, 80));
        // Without clipping, the filled picture's extra 40 pixels on each side would paint over the
        // rest of the cell.
        EXPECT_TRUE(cell.thumbnailImageView->clipsToBounds());
        const QImage shot = cell.grab().toImage();
        // The thumbnail covers pixels 10 to 89 both ways, so these three points lie on its left,
        // right and top edges.
        EXPECT_EQ(shot.pixelColor(10, 50), row.edge);
        EXPECT_EQ(shot.pixelColor(89, 50), row.edge);
        EXPECT_EQ(shot.pixelColor(50, 10), row.edge);
        // Two pixels in from the left and four down: past the border, yet inside the element's
        // upper band, which covers rows 10 to 29.
        EXPECT_EQ(shot.pixelColor(12, 14), row.inside);
        // The middle is the picture either way.
        EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::red));
    }
}

TEST_F(PickerCellsTest, PressFeedbackEndsAtFullOpacityAndIdentity)
{
    using Make = std::function<std::unique_ptr<CollectionCell>()>;
    // The table holds factories, not cells, so each widget is built and destroyed within its own
    // pass of the loop.
    const std::pair<const char*, Make> cells[] = {
        {"tool", [] { return std::make_unique<ToolPickerCell>(QRect(0, 0, 64, 64)); }},
        {"preset", [] { return std::make_unique<FilterPickerCell>(QRect(0, 0, 80, 90)); }},
        {"element", [] { return std::make_unique<ElementCell>(QRect(0, 0, 100, 70)); }},
    };
    for (const auto& [label, make] : cells) {
        SCOPED_TRACE(label);
        std::unique_ptr<CollectionCell> cell = make();
        PressFeedbackEffect* effect = cell->pressFeedback();
        // A widget has one graphics effect and owns it. Setting another on the cell would delete
        // this one and leave the pointer dangling.
        ASSERT_EQ(cell->graphicsEffect(), effect);

        cell->setHighlighted(true);
        clock().advance(0.05);
        EXPECT_TRUE(effect->isPlaying());
        EXPECT_LT(effect->scale(), 0.99);
        EXPECT_GT(effect->scale(), 0.96);
        EXPECT_LT(effect->opacity(), 0.99);

        // Highlighted again mid-way: the press runs again from where it stands.
        cell->setHighlighted(true);
        // 0.13 after the first press the effect is still playing, yet 0.13 after the second it has
        // ended. The second press therefore started a run of its own instead of being ignored.
        clock().advance(0.08);
        EXPECT_TRUE(effect->isPlaying());
        EXPECT_LT(effect->scale(), 0.97);
        clock().advance(0.05);
        EXPECT_FALSE(effect->isPlaying());
        // The highlight is still set here: the end of the run itself restores full size and
        // opacity, not the release.
        EXPECT_DOUBLE_EQ(effect->scale(), 1.0);
        EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);

        // Clearing the highlight starts nothing.
        cell->setHighlighted(false);
        EXPECT_FALSE(effect->isPlaying());
        EXPECT_DOUBLE_EQ(effect->scale(), 1.0);
    }
}

TEST_F(PickerCellsTest, PressFeedbackDrawsTheWholeCellScaledAndFaded)
{
    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, Qt::black);
    strip.setPalette(palette);
    strip.resize(100, 100);
    auto* cell = new ElementCell(QRect(0, 0, 100, 100), &strip);
    QImage white(10, 10, QImage::Format_ARGB32);
    white.fill(Qt::white);
    cell->thumbnailImageView->setImage(white);
    OEElementType sky;
    // A sky tile fills its frame without a border, so the edge column starts out pure white.
    sky.skyLayer = true;
    cell->layoutContent(sky, 100, 100);
    EXPECT_EQ(strip.grab().toImage().pixelColor(1, 50), QColor(Qt::white));

    cell->setHighlighted(true);
    clock().advance(0.2 - 0.1 / 60); // the last frame before the end: nearly fully pressed
    cell->setHighlighted(true);
    // The second press is still running at this point; the further 0.1 below carries it past its
    // end.
    clock().advance(0.099);
    const QImage pressed = strip.grab().toImage();
    // The edge column has moved in (scale about the centre) and the middle is faded.
    EXPECT_EQ(pressed.pixelColor(1, 50), QColor(Qt::black));
    // White over black gives the opacity directly: between 230 and 250 of 255 is roughly 0.90 to
    // 0.98.
    EXPECT_LT(pressed.pixelColor(50, 50).red(), 250);
    EXPECT_GT(pressed.pixelColor(50, 50).red(), 230);
    clock().advance(0.1);
    EXPECT_EQ(strip.grab().toImage().pixelColor(1, 50), QColor(Qt::white));
}

TEST_F(PickerCellsTest, AnnotatedPhotoCellClipsItsContainerToRoundedCorners)
{
    AnnotatedPhotoCell cell(QRect(0, 0, 120, 160));
    ASSERT_TRUE(cell.containerView);
    EXPECT_EQ(cell.containerView->geometry(), QRect(0, 0, 120, 160));
    // The mask leaves out the corner pixel but keeps the straight part of the top edge, so only
    // the corners are cut.
    EXPECT_FALSE(cell.containerView->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(cell.containerView->mask().contains(QPoint(6, 6)));
    EXPECT_TRUE(cell.containerView->mask().contains(QPoint(60, 1)));
    cell.photo = Photo{"Caption", "Comment", QImage()};
    // Storing a photo does not by itself fill the caption label.
    EXPECT_TRUE(cell.captionLabel->text().isEmpty());
}

} // namespace
