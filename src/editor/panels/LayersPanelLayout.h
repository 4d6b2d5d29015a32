// The numbers and small decisions of the layers panel that need no widget:
// its sizes by device idiom, where the header, the rows' button strip and
// the "IMAGE" row's label go, the blend-mode sheet's entries, and how one
// step of a reorder drag is reported to the editor.
#pragma once

#include "platform/ui/DeviceIdiom.h"

#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace layers_panel {

// The panel is 244 points wide (the editor's popover).
constexpr double panelWidth = 244;
// Rows are rounded cards inset by this much on every side.
constexpr double cardInset = 3;

struct Metrics {
    double rowHeight = 92;
    double sectionHeaderHeight = 50;
    double cardCornerRadius = 10;
    double headerFontSize = 16;
    // The cell's faint square and the icon over it.
    QRectF backgroundSquare{6, 6, 80, 80};
    QRectF iconFrame{10, 10, 70, 70};
    // The strip of four buttons: spacing, size and right margin.
    double stripSpacing = 5;
    double stripWidth = 140;
    double stripHeight = 50;
    double stripRightMargin = 25;
    // The "IMAGE" row: the label strip's distance from the square, and the
    // spacing of its stack.
    double imageLabelLeftGap = 18;
    double imageLabelSpacing = 10;
};

// The pad idiom has its own numbers; every other idiom (phone included)
// shares the rest.
Metrics metricsFor(platform::ui::DeviceIdiom idiom);

// The four buttons of a row, in a cell `cellWidth` by `cellHeight`: the
// strip keeps its size and right margin and is centred vertically (its
// top, bottom and left distances cannot all hold at once).
QRectF buttonStripFrame(const Metrics& metrics, double cellWidth, double cellHeight);
// One button of the strip, 0 to 3 from the left (equal widths).
QRectF stripButtonFrame(const Metrics& metrics, const QRectF& strip, int index);

// The header's title label in a header `width` wide.
QRectF headerTitleFrame(platform::ui::DeviceIdiom idiom, double width);
// The import button (every idiom) and the close button (phone only).
QRectF headerImportFrame();
QRectF headerCloseFrame(double width);

// The "IMAGE" label's strip in its row: after the square by its gap, 140
// wide and as high as the idiom says, centred vertically (its top, bottom
// and right distances give way, as for the buttons' strip).
QRectF imageLabelFrame(const Metrics& metrics);

// The blend modes of the sheet, in its order (the codes are not ascending).
struct BlendModeEntry {
    QString title;
    qint64 code = 0;
};
const QList<BlendModeEntry>& blendModeEntries();
// The sheet's titles for a row whose code is `current`: the matching entry
// carries "• " in front; an unknown code marks none.
QStringList blendModeSheetTitles(qint64 current);

// One pointer step of a drag moved the row at `from` of `rowIDs` to `to`.
// The editor exchanges two elements per call, so the step is reported as
// a run of exchanges of the moved element with each row it passed, nearest
// first: (moved ID, passed row's ID). After them the canvas order equals the
// list order however many rows the step crossed.
QList<QPair<QString, QString>> reorderExchanges(const QStringList& rowIDs, int from, int to);

} // namespace layers_panel
