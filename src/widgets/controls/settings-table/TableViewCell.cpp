/*
 * Lays out and paints one table row and turns mouse events into signals. Images and texts are
 * child widgets that let the mouse through, while background, highlight and standard accessories
 * are painted by the cell, with an empty spacer widget reserving the accessory's width.
 * Highlighting and selection both feed one strength value, which paints the overlay and picks the
 * image. A generation counter ties delayed fade steps to the change that began them, so a later
 * change silences them.
 */
#include "widgets/controls/settings-table/TableViewCell.h"

#include "platform/dispatch/Dispatch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Width kept free at the trailing edge for a drawn accessory.
constexpr int kAccessoryWidth = 24;
constexpr int kDetailButtonSize = 22;
constexpr int kFadeSteps = 6;

// Must agree with the drawing in `paintEvent`. The button with a chevron takes 22 + 8 + 10 = 40
// pixels, the button alone 22, and a chevron or check mark 24.
int accessoryWidthFor(TableViewCell::AccessoryType type)
{
    switch (type) {
    case TableViewCell::AccessoryType::none:
        return 0;
    case TableViewCell::AccessoryType::detailDisclosureButton:
        return kDetailButtonSize + 8 + 10;
    case TableViewCell::AccessoryType::detailButton:
        return kDetailButtonSize;
    default:
        return kAccessoryWidth;
    }
}

} // namespace

TableCellImageView::TableCellImageView(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: transparent;"));
    hide();
}

void TableCellImageView::setImage(const QImage& image)
{
    image_ = image;
    refresh();
}

void TableCellImageView::setHighlightedImage(const QImage& image)
{
    highlightedImage_ = image;
    refresh();
}

void TableCellImageView::setHighlighted(bool highlighted)
{
    // The cell calls this on every fade step, so returning early saves rebuilding the pixmap when
    // nothing changed.
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    refresh();
}

void TableCellImageView::refresh()
{
    // Without a highlighted image the normal one stays during a highlight. With neither, the view
    // hides, so the layout gives its place to the labels.
    const QImage& shown = highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
    if (shown.isNull()) {
        clear();
        hide();
        return;
    }
    setPixmap(QPixmap::fromImage(shown));
    setFixedSize(shown.size());
    show();
}

TableViewCell::TableViewCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), style_(style), reuseIdentifier_(reuseIdentifier)
{
    setObjectName(QStringLiteral("TableViewCell"));
    tintColor_ = palette().color(QPalette::Highlight);
    row_ = new QHBoxLayout(this);
    // The right margin of 20 is repeated in `accessoryRect`; change both together, or the drawn
    // accessory leaves the space kept for it.
    row_->setContentsMargins(20, 12, 20, 12);
    row_->setSpacing(14);

    imageView_ = new TableCellImageView(this);
    row_->addWidget(imageView_, 0, Qt::AlignVCenter);

    textLabel_ = new QLabel(this);
    // Lets clicks on the label reach the cell, which handles the whole row's mouse input.
    textLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textLabel_->setStyleSheet(QStringLiteral("background: transparent;"));
    // The default style leaves the detail label null, so callers have to check before using it.
    if (style != CellStyle::defaultStyle) {
        detailTextLabel_ = new QLabel(this);
        detailTextLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        detailTextLabel_->setStyleSheet(QStringLiteral("color: rgba(235, 235, 245, 0.6); background: transparent;"));
    }
    switch (style) {
    case CellStyle::defaultStyle:
        row_->addWidget(textLabel_, 1);
        break;
    case CellStyle::subtitle: {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(textLabel_);
        column->addWidget(detailTextLabel_);
        row_->addLayout(column, 1);
        break;
    }
    case CellStyle::value1:
        row_->addWidget(textLabel_, 1);
        detailTextLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row_->addWidget(detailTextLabel_, 0);
        break;
    // The detail text comes first here, right-aligned in at least 80 pixels, and the title takes
    // the remaining width.
    case CellStyle::value2:
        detailTextLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        detailTextLabel_->setMinimumWidth(80);
        row_->addWidget(detailTextLabel_, 0);
        row_->addWidget(textLabel_, 1);
        break;
    }

    accessorySpace_ = new QWidget(this);
    accessorySpace_->setAttribute(Qt::WA_TransparentForMouseEvents);
    accessorySpace_->setFixedWidth(0);
    row_->addWidget(accessorySpace_, 0);
}

TableViewCell::~TableViewCell() = default;

// A replaced view leaves the layout but remains a hidden child of the cell. The pointer is a
// QPointer, so it turns null if the view is destroyed elsewhere.
void TableViewCell::setAccessoryView(QWidget* view)
{
    if (accessoryView_ == view)
        return;
    if (accessoryView_) {
        row_->removeWidget(accessoryView_);
        accessoryView_->hide();
    }
    accessoryView_ = view;
    if (view) {
        view->setParent(this);
        row_->addWidget(view, 0, Qt::AlignVCenter);
        // Setting a parent hides a widget, so it has to be shown again.
        view->show();
    }
    relayoutAccessory();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    accessoryType_ = type;
    relayoutAccessory();
}

void TableViewCell::relayoutAccessory()
{
    // The spacer keeps the labels from running under a painted accessory. A caller's view has its
    // own place in the layout, so the spacer then shrinks to zero.
    accessorySpace_->setFixedWidth(accessoryView_ ? 0 : accessoryWidthFor(accessoryType_));
    update();
}

void TableViewCell::setTintColor(const QColor& color)
{
    tintColor_ = color;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

// Ending a highlight on a selected cell keeps full strength. Raising the generation stops a
// running fade in either case.
void TableViewCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    ++fadeGeneration_;
    applyHighlight(highlighted || selected_ ? 1.0 : 0.0);
}

// Deselecting clears the press highlight too. A fade is started only when asked for and when some
// highlight is visible; otherwise the strength drops to zero at once.
void TableViewCell::setSelected(bool selected, bool animated)
{
    selected_ = selected;
    ++fadeGeneration_;
    if (selected) {
        applyHighlight(1.0);
        return;
    }
    highlighted_ = false;
    if (!animated || highlightAlpha_ <= 0) {
        applyHighlight(0.0);
        return;
    }
    fadeStep(fadeGeneration_, 1);
}

// Each step schedules the next, 0.3 / 6 = 0.05 s apart. Strength goes 5/6, 4/6 and so on to
// exactly 0 at step 6. The QPointer covers a cell destroyed while a step is waiting.
void TableViewCell::fadeStep(quint64 generation, int step)
{
    QPointer<TableViewCell> self(this);
    platform::Dispatch::mainAfter(deselectionSeconds / kFadeSteps, [self, generation, step] {
        // A newer highlight or selection took over.
        if (!self || self->fadeGeneration_ != generation)
            return;
        const double alpha = 1.0 - double(step) / kFadeSteps;
        self->applyHighlight(alpha);
        if (step < kFadeSteps)
            self->fadeStep(generation, step + 1);
    });
}

void TableViewCell::applyHighlight(double alpha)
{
    highlightAlpha_ = alpha;
    // The comparison is strict, so in a fade the normal image returns at step 3, where the
    // strength is exactly 0.5.
    imageView_->setHighlighted(alpha > 0.5);
    update();
}

// In a cell 320 wide a check mark gets x = 320 - 20 - 24 = 276, over the full height. An accessory
// view makes the result empty, which also turns off painting and the detail button's hit area.
QRect TableViewCell::accessoryRect() const
{
    if (accessoryView_ || accessoryType_ == AccessoryType::none)
        return {};
    const int w = accessoryWidthFor(accessoryType_);
    return QRect(width() - 20 - w, 0, w, height());
}

// With a chevron beside it in a 320 by 44 cell, the accessory starts at x = 260 and its centre row
// is 21. The result is 34 by 34 at (254, 4), 6 pixels beyond the 22 pixel button on each side.
QRect TableViewCell::detailButtonRect() const
{
    if (accessoryType_ != AccessoryType::detailButton && accessoryType_ != AccessoryType::detailDisclosureButton)
        return {};
    const QRect a = accessoryRect();
    if (a.isEmpty())
        return {};
    // A little larger than the drawn circle, so it is easy to hit.
    return QRect(a.left() - 6, a.center().y() - kDetailButtonSize / 2 - 6, kDetailButtonSize + 12,
                 kDetailButtonSize + 12);
}

void TableViewCell::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    // Where the press began decides what the release can mean. A press on the button neither
    // highlights the row nor emits `pressed`.
    pressOnDetailButton_ = detailButtonRect().contains(event->position().toPoint());
    if (pressOnDetailButton_)
        return;
    if (highlightsOnPress_)
        setHighlighted(true);
    emit pressed();
}

// A release off the button after pressing it emits nothing. A press that began on the row counts
// as a tap anywhere inside the cell, even over the button.
void TableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    const QPoint at = event->position().toPoint();
    const bool inside = rect().contains(at);
    if (pressOnDetailButton_) {
        pressOnDetailButton_ = false;
        if (detailButtonRect().contains(at))
            emit accessoryButtonTapped();
        return;
    }
    // Done before `tapped`, so a slot that selects the cell has the last word on the highlight.
    if (highlighted_ && !selected_)
        setHighlighted(false);
    if (inside)
        emit tapped();
}

void TableViewCell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TableViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor_.alpha() > 0)
        painter.fillRect(rect(), backgroundColor_);
    // Painted over the background and under the accessory. Full strength gives alpha 40 of 255,
    // and the first fade step int(40 * 5/6) = 33.
    if (highlightAlpha_ > 0)
        painter.fillRect(rect(), QColor(255, 255, 255, int(40 * highlightAlpha_)));

    const QRect a = accessoryRect();
    if (a.isEmpty())
        return;
    // QRect's centre is a whole pixel, so half a pixel is added to reach its middle for smooth
    // drawing.
    const double cy = a.center().y() + 0.5;
    const QColor grey(235, 235, 245, 90);
    // `right` is the x of the tip; the arms reach 6 pixels back from it, above and below the
    // centre line.
    auto chevron = [&](double right) {
        QPainterPath path;
        path.moveTo(right - 6, cy - 6);
        path.lineTo(right, cy);
        path.lineTo(right - 6, cy + 6);
        painter.setPen(QPen(grey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    auto detailButton = [&](double left) {
        const QRectF circle(left, cy - kDetailButtonSize / 2.0, kDetailButtonSize, kDetailButtonSize);
        painter.setPen(QPen(tintColor_, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        // A small "i": a dot over a stem.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintColor_);
        painter.drawEllipse(QPointF(circle.center().x(), circle.top() + 6.5), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(circle.center().x() - 1.2, circle.top() + 9.5, 2.4, 8), 1, 1);
    };
    switch (accessoryType_) {
    case AccessoryType::none:
        break;
    case AccessoryType::disclosureIndicator:
        chevron(a.right() - 4);
        break;
    case AccessoryType::detailButton:
        detailButton(a.left());
        break;
    case AccessoryType::detailDisclosureButton:
        detailButton(a.left());
        // For an accessory from x = 260 to 299 the button covers 260 to 282 and the chevron 291 to
        // 297, so they stay apart.
        chevron(a.right() - 2);
        break;
    case AccessoryType::checkmark: {
        QPainterPath tick;
        tick.moveTo(a.left() + 4, cy);
        tick.lineTo(a.left() + 9, cy + 5);
        tick.lineTo(a.left() + 19, cy - 6);
        painter.setPen(QPen(tintColor_, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    }
}
