// The collection-view cell that shows one project of the library: its
// thumbnail (aspect fit, rounded corners) centred in the cell, and one line of
// text (the browser puts the modification date there) right-aligned over the
// cell's lower edge.
//
// The line starts 20 points above the bottom of the cell's slot and is 30
// points high, so it hangs 10 points below the slot. A child widget cannot
// draw outside its parent, so the cell widget itself reaches `labelOverhang`
// points below the slot the collection view gives it: whenever the
// collection view places the cell, the cell takes that rectangle as its slot
// and grows downwards. Its selection border and its click area stay the slot
// (the collection view finds the clicked item from its layout, and a click
// on the overhang falls through to it).
//
// The options button is built but never placed: a host that offers the
// options action shows it itself. Nothing is reset on reuse; hosts write
// every shown value when they configure the cell.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>

#include <memory>

class PDLEntry;
class ProjectCellDelegate;
class ProjectCellThumbnailView;
class QLabel;
class QPushButton;

class ProjectCell : public CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "ProjectCell";
    // How far the cell widget reaches below its slot (points).
    static constexpr int labelOverhang = 10;

    explicit ProjectCell(QWidget* parent = nullptr);
    // A cell made for a known slot: laid out for `frame` at once.
    explicit ProjectCell(const QRect& frame, QWidget* parent = nullptr);
    ~ProjectCell() override;

    // Not owned.
    ProjectCellDelegate* delegate = nullptr;
    std::shared_ptr<PDLEntry> entry;

    const QColor BUTTON_NORMAL_COLOR = QColor::fromRgbF(1, 1, 1, 0.8);
    // Side of the thumbnail when the cell is built; hosts write their own.
    int cellSize = 180;
    const QFont FONT_NORMAL;

    ProjectCellThumbnailView* thumbnailImageView = nullptr;
    QLabel* titleLabel = nullptr;
    // The options button images: normal, and selected or pressed.
    QImage showToolsIcon;
    QImage showToolsIcon_p;
    // Built with the cell, 30 x 30 points at the slot's lower right, and
    // given no parent and no action (see above).
    QPointer<QPushButton> options;

    // The rectangle the collection view placed the cell in, in the cell's
    // own coordinates: the cell's rectangle without the overhang.
    QRect slotRect() const { return QRect(QPoint(0, 0), slot_); }

    // The thumbnail becomes `side` x `side` points, centred on the slot, and
    // stays centred when the slot changes.
    void placeThumbnail(int side);

    // A white border of 8 points with corners of 6 around the slot, or none.
    void showSelectionBorder(bool on);

    // The options action: the delegate, when there is one, gets `entry`.
    void onProjectOptions();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutInSlot();

    QSize slot_;
    // The size the cell last gave itself (slot plus overhang): a resize to
    // any other size comes from the collection view and sets a new slot.
    QSize extended_;
};
