#include "editor/panels/LayersPanelLayout.h"

namespace layers_panel {

using platform::ui::DeviceIdiom;

Metrics metricsFor(DeviceIdiom idiom)
{
    Metrics m;
    if (idiom != DeviceIdiom::pad)
        return m;
    m.rowHeight = 68;
    m.sectionHeaderHeight = 40;
    m.cardCornerRadius = 6;
    m.headerFontSize = 12;
    m.backgroundSquare = QRectF(5, 5, 58, 58);
    m.iconFrame = QRectF(10, 10, 48, 48);
    m.stripSpacing = 6;
    m.stripHeight = 20;
    m.stripRightMargin = 8;
    m.imageLabelLeftGap = 22;
    m.imageLabelSpacing = 20;
    return m;
}

QRectF buttonStripFrame(const Metrics& metrics, double cellWidth, double cellHeight)
{
    return QRectF(cellWidth - metrics.stripRightMargin - metrics.stripWidth,
                  (cellHeight - metrics.stripHeight) / 2, metrics.stripWidth, metrics.stripHeight);
}

QRectF stripButtonFrame(const Metrics& metrics, const QRectF& strip, int index)
{
    const double width = (strip.width() - 3 * metrics.stripSpacing) / 4;
    return QRectF(strip.left() + index * (width + metrics.stripSpacing), strip.top(), width, strip.height());
}

QRectF headerTitleFrame(DeviceIdiom idiom, double width)
{
    const double shift = idiom == DeviceIdiom::phone ? 26 : 24;
    return QRectF(width / 2 - shift, 5, 100, 40);
}

QRectF headerImportFrame() { return QRectF(15, 5, 40, 40); }

QRectF headerCloseFrame(double width) { return QRectF(width - 55, 5, 40, 40); }

QRectF imageLabelFrame(const Metrics& metrics)
{
    return QRectF(metrics.backgroundSquare.right() + metrics.imageLabelLeftGap,
                  (metrics.rowHeight - metrics.stripHeight) / 2, metrics.stripWidth, metrics.stripHeight);
}

const QList<BlendModeEntry>& blendModeEntries()
{
    static const QList<BlendModeEntry> entries{
        {QStringLiteral("Normal"), 0},     {QStringLiteral("Screen"), 1},
        {QStringLiteral("Multiply"), 3},   {QStringLiteral("Overlay"), 7},
        {QStringLiteral("ColorBurn"), 4},  {QStringLiteral("ColorDodge"), 6},
        {QStringLiteral("Difference"), 10},
    };
    return entries;
}

QStringList blendModeSheetTitles(qint64 current)
{
    QStringList titles;
    for (const BlendModeEntry& entry : blendModeEntries())
        titles.append(entry.code == current ? QStringLiteral("\u2022 ") + entry.title : entry.title);
    return titles;
}

QList<QPair<QString, QString>> reorderExchanges(const QStringList& rowIDs, int from, int to)
{
    QList<QPair<QString, QString>> exchanges;
    if (from == to || from < 0 || to < 0 || from >= rowIDs.size() || to >= rowIDs.size())
        return exchanges;
    const int step = to > from ? 1 : -1;
    for (int passed = from + step;; passed += step) {
        exchanges.append({rowIDs.at(from), rowIDs.at(passed)});
        if (passed == to)
            break;
    }
    return exchanges;
}

} // namespace layers_panel
