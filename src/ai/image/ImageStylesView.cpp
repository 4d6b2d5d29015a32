/*
 * Fills a scrolling grid with one cell for each shown style and keeps the borders in step with the
 * style ID held by `ModelManager`. A click goes from a cell's `onTap` to `pick`, which writes the
 * shared ID; the manager's change signal comes back to `showChosen`, so the view stores no choice
 * of its own. `layoutGrid` places the cells by hand whenever the view or the viewport is resized.
 * The delayed close and the close button both end in `close`.
 */
#include "ai/image/ImageStylesView.h"

#include "ai/image/ImageStylesCell.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/SystemSymbol.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QScrollArea>

#include <algorithm>

namespace {

// The default padding around the grid and the header, in points.
constexpr int padding = 16;
constexpr int columnSpacing = 8;
constexpr int rowSpacing = 20;

bool tabletLayout(platform::ui::DeviceIdiom idiom) { return idiom != platform::ui::DeviceIdiom::phone; }

} // namespace

ImageStylesView::ImageStylesView(std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), columns(columnCount(platform::ui::currentIdiom())), dismiss_(std::move(dismiss))
{
    const bool tablet = tabletLayout(platform::ui::currentIdiom());
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    setPalette(black);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grid keeps the size `layoutGrid` gives it; a resizable scroll area would set that size
    // itself.
    scrollArea_->setWidgetResizable(false);
    scrollArea_->viewport()->setAutoFillBackground(true);
    scrollArea_->viewport()->setPalette(black);
    grid_ = new QWidget;
    grid_->setPalette(black);
    scrollArea_->setWidget(grid_);
    // The grid follows the viewport's width, which settles only once shown.
    scrollArea_->viewport()->installEventFilter(this);

    const double picturePadding = tablet ? 12 : 2;
    platform::Resources& resources = platform::Resources::shared();
    for (const RemixStyleType& style : shownStyles(KestruneData::shared().remixStyleTypes)) {
        auto* cell = new ImageStylesCell(int(style.styleID), style.name, resources.image(style.iconPath),
                                         picturePadding, grid_);
        // Capturing a bare `this` is enough here, because the cells are descendants of this view
        // and are deleted with it.
        cell->onTap = [this](int styleID) { pick(styleID); };
        cells_.append(cell);
    }

    // The header over the top of the grid.
    header_ = new QWidget(this);
    header_->setAutoFillBackground(true);
    QPalette material = header_->palette();
    material.setColor(QPalette::Window, QColor(28, 28, 30, 224));
    header_->setPalette(material);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(padding, padding, padding + (tablet ? 30 : 16), padding);
    row->addStretch(1);
    auto* title = new QLabel(platform::ui::localizedString(QStringLiteral("IMAGE STYLES")), header_);
    title->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20));
    QPalette dimWhite = title->palette();
    dimWhite.setColor(QPalette::WindowText, QColor(255, 255, 255, 178));
    title->setPalette(dimWhite);
    row->addWidget(title);
    row->addStretch(1);
    closeButton_ = new QPushButton(header_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    closeButton_->setToolTip(closeButton_->accessibleName());
    closeButton_->setFlat(true);
    closeButton_->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark"), QColor(255, 255, 255, 153)));
    closeButton_->setIconSize(QSize(22, 22));
    closeButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(closeButton_);

    // With `this` as context the connection ends with the view. The direct call after it marks the
    // style that was already chosen when the picker opened.
    connect(&ModelManager::shared(), &ModelManager::styleIDChanged, this, [this] { showChosen(); });
    showChosen();
}

int ImageStylesView::columnCount(platform::ui::DeviceIdiom idiom)
{
    return tabletLayout(idiom) ? 4 : 2;
}

QList<RemixStyleType> ImageStylesView::shownStyles(const QList<RemixStyleType>& catalogue)
{
    // A catalogue of five rows gives rows 1 to 4; one with a single row or none gives an empty
    // list and so an empty grid.
    return catalogue.size() > 1 ? catalogue.mid(1) : QList<RemixStyleType>();
}

void ImageStylesView::pick(int styleID)
{
    // Set ahead of the guard, so a second click within the delay still changes the style while the
    // first click's timer goes on to close the picker.
    ModelManager::shared().setStyleID(styleID);
    if (closeScheduled_ || closeRequested_)
        return;
    closeScheduled_ = true;
    // The view may be destroyed during the delay; the guarded pointer is then null and the timer
    // does nothing.
    QPointer<ImageStylesView> self(this);
    platform::Dispatch::mainAfter(closeDelaySeconds, [self] {
        if (self)
            self->close();
    });
}

void ImageStylesView::close()
{
    if (closeRequested_)
        return;
    // Raised before the callback runs, so a call that comes back here from `dismiss_`, or a timer
    // still pending after the close button, ends at the check above.
    closeRequested_ = true;
    if (dismiss_)
        dismiss_();
}

void ImageStylesView::showChosen()
{
    const int chosen = ModelManager::shared().styleID();
    for (ImageStylesCell* cell : cells_)
        cell->setChosen(cell->styleID() == chosen);
}

void ImageStylesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scrollArea_->setGeometry(rect());
    const int headerHeight = header_->sizeHint().height();
    header_->setGeometry(0, 0, width(), headerHeight);
    // The scroll area fills the whole view, so the header has to lie above it; `headerRoom` starts
    // the first row further down.
    header_->raise();
    layoutGrid();
}

bool ImageStylesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void ImageStylesView::layoutGrid()
{
    // The viewport's width leaves out a shown scroll bar.
    const int width = std::max(0, scrollArea_->viewport()->width());
    // A viewport 1003 wide with four columns gives (1003 - 32 - 24) / 4 = 236 for each; they use
    // 968, and half of the 35 left over puts the first at 17. The floor of 1 keeps the width
    // positive in a very narrow view.
    const int columnWidth = std::max(1, (width - 2 * padding - (columns - 1) * columnSpacing) / columns);
    const int usedWidth = columns * columnWidth + (columns - 1) * columnSpacing;
    const int left = std::max(padding, (width - usedWidth) / 2);
    int y = headerRoom + padding;
    for (qsizetype first = 0; first < cells_.size(); first += columns) {
        const qsizetype last = std::min(cells_.size(), first + columns);
        // Each row takes two passes, as the tallest cell must be known before the others can be
        // centred: in a row 230 high, a cell of 200 starts 15 lower.
        int rowHeight = 0;
        for (qsizetype i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, cells_[i]->heightForCellWidth(columnWidth));
        for (qsizetype i = first; i < last; ++i) {
            const int column = int(i - first);
            const int cellHeight = cells_[i]->heightForCellWidth(columnWidth);
            // Cells of a row are centred across it.
            cells_[i]->setGeometry(left + column * (columnWidth + columnSpacing), y + (rowHeight - cellHeight) / 2,
                                   columnWidth, cellHeight);
        }
        y += rowHeight + rowSpacing;
    }
    // Takes back the gap added after the last row; an empty grid never added one.
    if (!cells_.isEmpty())
        y -= rowSpacing;
    grid_->resize(width, y + padding);
}
