#include "editor/panels/LayersViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewController.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/LayerCell.h"
#include "editor/panels/LayerDragSnapshot.h"
#include "editor/panels/LayerPictureButton.h"
#include "editor/panels/LayersDelegate.h"
#include "editor/panels/PanelLook.h"
#include "model/OEImage.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "render/KestruneCore.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/helpers/LayerEffect.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

using feedback_anim::DispatchTween;
using panel_look::pixelFrame;
using platform::Dispatch;
using platform::ui::ActionSheet;
using platform::ui::DeviceIdiom;
using platform::ui::Presenter;

namespace {

const QColor kTableBackground = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
// The platform's light grey (white level 2/3).
const QColor kLightGrey = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);

QImage asset(const QString& name) { return platform::Resources::shared().image(name); }

double mix(double from, double to, double fraction) { return from + (to - from) * fraction; }

// The animations ease in and out.
double eased(double fraction) { return fraction * fraction * (3 - 2 * fraction); }

// A row's fade while it is dragged. The row carries a graphics effect only
// while it is see-through: fully opaque again, it drops the effect, so no
// effect stays stacked over what its buttons draw.
void setRowAlpha(QWidget* row, double alpha)
{
    if (alpha >= 1.0) {
        auto* effect = qobject_cast<feedback_detail::LayerEffect*>(row->graphicsEffect());
        if (!effect)
            return;
        if (effect->isIdentity() && !effect->hasShadow()) {
            row->setGraphicsEffect(nullptr);
            return;
        }
    }
    ViewHelpers::setAlpha(row, alpha);
}

ElementView* findElementIn(CanvasView* canvas, const QString& ID)
{
    if (!canvas)
        return nullptr;
    for (CanvasView* view : canvas->subviews()) {
        if (view->tag() != ElementView::elementTag)
            continue;
        auto* element = qobject_cast<ElementView*>(view);
        if (element && element->ID == ID)
            return element;
    }
    return nullptr;
}

// The delegate as deferred work may use it: when the delegate is an object
// (the editor), work that runs after it is gone does nothing.
struct DelegateHandle {
    LayersDelegate* delegate = nullptr;
    QPointer<QObject> object;
    bool isObject = false;

    LayersDelegate* get() const
    {
        if (isObject && !object)
            return nullptr;
        return delegate;
    }
};

} // namespace

// The long press of the reorder: the left button held for 0.5 s on the dispatch
// clock without moving more than 10 points starts it; from then on it reports
// every move and the release, and the control under the press never sees its
// click. It watches the whole application so that a drag leaving the table,
// or moving over a control that holds the mouse, still reaches it.
class LayersViewController::LongPress : public QObject {
public:
    explicit LongPress(LayersViewController& panel) : panel_(panel) { qApp->installEventFilter(this); }
    ~LongPress() override { releaseGrab(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (sending_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: return press(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return release(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick: return phase_ == Phase::began;
        default: return false;
        }
    }

private:
    enum class Phase { idle, pressed, began };

    bool press(QObject* watched, QMouseEvent* event)
    {
        if (phase_ == Phase::began)
            return true;
        // Seen again while it travels to the parents of the widget it hit.
        if (phase_ == Phase::pressed || event->button() != Qt::LeftButton)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* table = panel_.table_;
        if (!widget || !table || !(widget == table || table->isAncestorOf(widget)) || !panel_.isVisible())
            return false;
        phase_ = Phase::pressed;
        pressGlobal_ = lastGlobal_ = event->globalPosition();
        pressTarget_ = widget;
        const unsigned generation = ++generation_;
        QPointer<LongPress> self(this);
        Dispatch::mainAfter(longPressSeconds, [self, generation] {
            if (self && self->generation_ == generation)
                self->begin();
        });
        return false;
    }

    bool move(QMouseEvent* event)
    {
        if (phase_ == Phase::idle)
            return false;
        const QPointF global = event->globalPosition();
        if (phase_ == Phase::pressed) {
            const QPointF moved = global - pressGlobal_;
            if (std::hypot(moved.x(), moved.y()) > longPressMovement) {
                phase_ = Phase::idle;
                ++generation_;
            } else {
                lastGlobal_ = global;
            }
            return false;
        }
        lastGlobal_ = global;
        panel_.longPressGestureRecognized(GestureState::changed, tablePoint(global));
        return true;
    }

    bool release(QMouseEvent* event)
    {
        if (phase_ == Phase::idle)
            return false;
        if (event->button() != Qt::LeftButton)
            return phase_ == Phase::began;
        const bool began = phase_ == Phase::began;
        phase_ = Phase::idle;
        ++generation_;
        if (!began)
            return false;
        releaseGrab();
        panel_.longPressGestureRecognized(GestureState::ended, tablePoint(event->globalPosition()));
        return true;
    }

    void begin()
    {
        if (phase_ != Phase::pressed)
            return;
        phase_ = Phase::began;
        // The press now belongs to the drag: the control under it lets go
        // without a click (a release far outside it).
        if (auto* button = qobject_cast<QAbstractButton*>(pressTarget_.data())) {
            const QPointF outside(-1e5, -1e5);
            QMouseEvent letGo(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside), Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier);
            sending_ = true;
            QCoreApplication::sendEvent(button, &letGo);
            sending_ = false;
        }
        if (panel_.table_ && panel_.table_->isVisible()) {
            panel_.table_->grabMouse();
            grabbing_ = true;
        }
        panel_.longPressGestureRecognized(GestureState::began, tablePoint(lastGlobal_));
    }

    void releaseGrab()
    {
        if (grabbing_ && panel_.table_)
            panel_.table_->releaseMouse();
        grabbing_ = false;
    }

    QPointF tablePoint(const QPointF& global) const { return panel_.table_->mapFromGlobal(global); }

    LayersViewController& panel_;
    Phase phase_ = Phase::idle;
    QPointF pressGlobal_;
    QPointF lastGlobal_;
    QPointer<QWidget> pressTarget_;
    unsigned generation_ = 0;
    bool sending_ = false;
    bool grabbing_ = false;
};

LayersViewController::LayersViewController(LayersDelegate* delegate, CanvasView* imageView, QWidget* parent)
    : QWidget(parent),
      imageView(imageView),
      delegate(delegate),
      metrics_(layers_panel::metricsFor(platform::ui::currentIdiom()))
{
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
    setFocusPolicy(Qt::StrongFocus);
    resize(int(layers_panel::panelWidth), 600);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setWidgetResizable(false);
    scrollArea_->viewport()->setAutoFillBackground(false);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    table_ = new QWidget;
    scrollArea_->setWidget(table_);
    // The scroll area fills its content by default; the panel's own colour
    // shows through instead.
    table_->setAutoFillBackground(false);
    scrollArea_->setAutoFillBackground(false);

    liftTween_ = new DispatchTween(this);
    revealTween_ = new DispatchTween(this);
    dropTween_ = new DispatchTween(this);

    reloadLayers();
    buildHeader();
    setupImageRow();
    layoutTable();
    longPress_ = std::make_unique<LongPress>(*this);
}

LayersViewController::~LayersViewController()
{
    longPress_.reset();
    // A drag of this panel ends with it.
    DragState& state = dragState();
    if (state.dragSnapshot && table_->isAncestorOf(state.dragSnapshot))
        state = DragState{};
}

void LayersViewController::registerWithEditor()
{
    MainViewController::setLayersPanelFactory([](LayersDelegate& delegate, CanvasImageView* imageView) -> QWidget* {
        return new LayersViewController(&delegate, imageView);
    });
}

PDLAlertController* LayersViewController::optionsAlert() const { return optionsAlert_; }

ActionSheet* LayersViewController::blendModeSheet() const { return blendModeSheet_; }

LayersViewController::DragState& LayersViewController::dragState()
{
    static DragState state;
    return state;
}

// ---- rows ---------------------------------------------------------------------------------

void LayersViewController::reloadLayers()
{
    layers.clear();
    if (imageView) {
        for (const ElementLayer& row : buildLayerRows(*imageView))
            layers.append(std::make_shared<ElementLayer>(row));
    }
    backgroundIcon = QImage();
    if (const std::shared_ptr<OEImage> photo = KestruneCore::shared().image(); photo && !photo->originalImage.isNull())
        backgroundIcon = photo->originalImage.scaled(50, 50, Qt::KeepAspectRatio, Qt::FastTransformation);
    reloadTable();
}

void LayersViewController::reloadTable()
{
    // Old cells may be on the stack (a cell reports, the panel reloads).
    for (LayerCell* cell : std::as_const(cells_)) {
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    for (const std::shared_ptr<ElementLayer>& row : std::as_const(layers)) {
        auto* cell = new LayerCell(width(), table_);
        cell->setObjectName(cellId);
        cell->configure(row);
        cell->setCardCornerRadius(metrics_.cardCornerRadius);
        cell->delegate = this;
        cell->showMoreButton->setVisible(!row->skyLayer);
        cell->show();
        cells_.append(cell);
    }
    layoutTable();
}

LayerCell* LayersViewController::cellForRow(int row) const
{
    return row >= 0 && row < cells_.size() ? cells_.at(row) : nullptr;
}

QRect LayersViewController::rowRect(int row) const
{
    return QRect(0, int(metrics_.sectionHeaderHeight + row * metrics_.rowHeight), table_->width(),
                 int(metrics_.rowHeight));
}

std::optional<int> LayersViewController::rowAt(const QPointF& location) const
{
    if (location.x() < 0 || location.x() >= table_->width())
        return std::nullopt;
    const double offset = location.y() - metrics_.sectionHeaderHeight;
    if (offset < 0)
        return std::nullopt;
    const int row = int(std::floor(offset / metrics_.rowHeight));
    if (row >= layers.size())
        return std::nullopt;
    return row;
}

void LayersViewController::placeCells()
{
    for (int row = 0; row < cells_.size(); ++row)
        cells_.at(row)->setGeometry(rowRect(row));
}

void LayersViewController::layoutTable()
{
    if (!scrollArea_)
        return;
    scrollArea_->setGeometry(rect());
    // No frame and no scroll bars: the table is as wide as the panel.
    const int width = this->width();
    const int rows = int(layers.size());
    table_->resize(width, int(metrics_.sectionHeaderHeight + (rows + 1) * metrics_.rowHeight));
    placeCells();
    if (header_) {
        header_->setGeometry(0, 0, width, int(metrics_.sectionHeaderHeight));
        headerTitle_->setGeometry(pixelFrame(layers_panel::headerTitleFrame(platform::ui::currentIdiom(), width)));
        if (closeButton_)
            closeButton_->setGeometry(pixelFrame(layers_panel::headerCloseFrame(width)));
    }
    if (imageRow_)
        imageRow_->setGeometry(0, int(metrics_.sectionHeaderHeight + rows * metrics_.rowHeight), width,
                               int(metrics_.rowHeight));
}

ElementView* LayersViewController::findElement(const QString& ID) const
{
    return delegate ? findElementIn(delegate->layersCanvasView(), ID) : nullptr;
}

// ---- header and the "IMAGE" row -------------------------------------------------------------

void LayersViewController::buildHeader()
{
    const DeviceIdiom idiom = platform::ui::currentIdiom();
    header_ = new QWidget(table_);
    headerTitle_ = new QLabel(header_);
    QFont font = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), metrics_.headerFontSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    headerTitle_->setFont(font);
    headerTitle_->setText(platform::ui::localizedString(QStringLiteral("LAYERS")));
    panel_look::setLabelColour(headerTitle_, QColor::fromRgbF(1, 1, 1, 0.4f));

    importButton_ = new LayerPictureButton(asset(QStringLiteral("layers-import-icon.png")), header_);
    importButton_->setGeometry(pixelFrame(layers_panel::headerImportFrame()));
    ViewHelpers::setAlpha(importButton_, 0.5);
    connect(importButton_, &QAbstractButton::clicked, this, &LayersViewController::onImport);
    if (idiom == DeviceIdiom::phone) {
        closeButton_ = new LayerPictureButton(asset(QStringLiteral("icon-cancel.png")), header_);
        ViewHelpers::setAlpha(closeButton_, 0.5);
        connect(closeButton_, &QAbstractButton::clicked, this, &LayersViewController::onClose);
    }
}

void LayersViewController::setupImageRow()
{
    imageRow_ = new QWidget(table_);
    imageRow_->setAutoFillBackground(true);
    QPalette palette = imageRow_->palette();
    palette.setColor(QPalette::Window, kTableBackground);
    imageRow_->setPalette(palette);

    const QImage placeholder = asset(QStringLiteral("iconBackground.png"));
    imageRowBackground_ = new CellImageView(imageRow_);
    imageRowIcon_ = new CellImageView(imageRow_);
    for (CellImageView* view : {imageRowBackground_, imageRowIcon_}) {
        view->setGeometry(pixelFrame(metrics_.backgroundSquare));
        view->setContentMode(CellImageView::ContentMode::aspectFit);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    imageRowBackground_->setAlpha(0.3);
    imageRowBackground_->setImage(placeholder);
    imageRowIcon_->setImage(backgroundIcon.isNull() ? placeholder : backgroundIcon);

    imageRowLabel_ = new QLabel(QStringLiteral("IMAGE"), imageRow_);
    imageRowLabel_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12));
    imageRowLabel_->setWordWrap(true);
    panel_look::setLabelColour(imageRowLabel_, Qt::white);
    imageRowLabel_->setGeometry(pixelFrame(layers_panel::imageLabelFrame(metrics_)));
}

// ---- closing and import ---------------------------------------------------------------------

void LayersViewController::onClose() { Presenter::dismiss(this, false); }

void LayersViewController::onEscape() { Presenter::dismiss(this, false); }

void LayersViewController::onImport()
{
    const DelegateHandle handle{delegate, delegateObject_, delegateIsObject_};
    Presenter::dismiss(this, false, [handle] {
        if (LayersDelegate* editor = handle.get()) {
            editor->showSceneToolbar(false, false);
            editor->showImportLayerMenu();
        }
    });
}

void LayersViewController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- row operations ----------------------------------------------------------------------

void LayersViewController::toggleLayerVisibility(LayerCell* cell, bool visible)
{
    if (!cell || !cell->elementLayer)
        return;
    ElementView* element = findElement(cell->elementLayer->ID);
    if (!element) {
        // Nothing changed on the canvas, so the row does not either.
        cell->elementLayer->visible = !visible;
        cell->configure(cell->elementLayer);
        return;
    }
    element->setHidden(!visible);
    element->captureElementState(false);
    if (delegate)
        delegate->layerLookChanged(cell->elementLayer->ID);
}

void LayersViewController::toggleLayerLock(LayerCell* cell, bool locked)
{
    if (!cell || !cell->elementLayer)
        return;
    ElementView* element = findElement(cell->elementLayer->ID);
    if (!element) {
        cell->elementLayer->isLocked = !locked;
        cell->configure(cell->elementLayer);
        return;
    }
    element->isLocked = locked;
    if (locked) {
        element->setShowEditingHandlers(false);
        element->updateEditingHandlers();
        element->setUserInteractionEnabled(false);
    } else {
        element->setUserInteractionEnabled(true);
    }
    element->captureElementState(false);
    if (delegate)
        delegate->deselectElements();
}

void LayersViewController::deleteLayer(LayerCell* cell)
{
    if (!cell || !cell->elementLayer)
        return;
    const QString ID = cell->elementLayer->ID;
    ElementView* element = findElement(ID);
    if (!element)
        return;
    element->removeElement();
    if (!element->isDeleted)
        return;
    for (qsizetype row = 0; row < layers.size(); ++row) {
        if (layers.at(row)->ID == ID) {
            layers.removeAt(row);
            break;
        }
    }
    reloadTable();
}

void LayersViewController::duplicateLayer(LayerCell* cell)
{
    if (!cell || !cell->elementLayer)
        return;
    if (delegate)
        delegate->duplicateElement(cell->elementLayer->ID);
    reloadLayers();
}

void LayersViewController::showLayerOptions(LayerCell* cell)
{
    if (!cell || !cell->elementLayer)
        return;
    selectedLayer = cell;
    auto* alert = new PDLAlertController(QStringLiteral("OPTIONS"), QString(), QImage(),
                                         PDLAlertControllerStyle::standard);
    alert->dismissWithBackgroudTouch = true;
    // The popover is not dimmed again behind the options.
    QPalette backdrop = alert->alertMaskBackground->palette();
    backdrop.setColor(QPalette::Window, Qt::transparent);
    alert->alertMaskBackground->setPalette(backdrop);
    alert->alertView->borderWidth = 1;
    alert->alertView->borderColour = kLightGrey;
    alert->alertView->update();

    // The choice runs on the row's ID 0.2 s after the tap, whatever became
    // of this panel and its cells by then.
    const QString ID = cell->elementLayer->ID;
    const QPointer<LayersViewController> self(this);
    const DelegateHandle handle{delegate, delegateObject_, delegateIsObject_};
    auto later = [self, handle, ID](bool duplicate) {
        Dispatch::mainAfter(optionDelaySeconds, [self, handle, ID, duplicate] {
            if (self) {
                for (LayerCell* current : std::as_const(self->cells_)) {
                    if (current->elementLayer && current->elementLayer->ID == ID) {
                        duplicate ? current->duplicateLayer() : current->deleteLayer();
                        return;
                    }
                }
                return;
            }
            LayersDelegate* editor = handle.get();
            if (!editor)
                return;
            if (duplicate)
                editor->duplicateElement(ID);
            else if (ElementView* element = findElementIn(editor->layersCanvasView(), ID))
                element->removeElement();
        });
    };
    using platform::ui::localizedString;
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("Duplicate")), PDLAlertActionStyle::normal,
                                        [later] { later(true); }));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("Delete")), PDLAlertActionStyle::normal,
                                        [later] { later(false); }));
    alert->addAction(new PDLAlertAction(localizedString(QStringLiteral("Cancel")), PDLAlertActionStyle::cancel));
    optionsAlert_ = alert;
    // Over the whole window, as a modal alert from the popover covers it.
    alert->present(window(), true);
}

void LayersViewController::showBlendModeMenu(LayerCell* cell)
{
    if (!cell || !cell->elementLayer)
        return;
    selectedLayer = cell;
    const QString ID = cell->elementLayer->ID;
    const auto row = std::find_if(layers.cbegin(), layers.cend(),
                                  [&ID](const std::shared_ptr<ElementLayer>& layer) { return layer->ID == ID; });
    if (row == layers.cend())
        return;

    auto* sheet = new ActionSheet(QStringLiteral("BLEND MODE"), QString(), ActionSheet::Style::actionSheet);
    sheet->setTint(kLightGrey);
    const QStringList titles = layers_panel::blendModeSheetTitles((*row)->blendMode);
    const QList<layers_panel::BlendModeEntry>& entries = layers_panel::blendModeEntries();
    const QPointer<LayersViewController> self(this);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint64 code = entries.at(i).code;
        sheet->addAction(titles.at(i), ActionSheet::ActionStyle::defaultStyle, [self, code] {
            if (self)
                self->setBlendMode(code);
        });
    }
    blendModeSheet_ = sheet;
    if (platform::ui::currentIdiom() == DeviceIdiom::pad) {
        sheet->present(this, cell->blendModeButton, cell->blendModeButton->rect());
    } else {
        sheet->addAction(QStringLiteral("Cancel"), ActionSheet::ActionStyle::cancel);
        sheet->present(this);
    }
    if (!Presenter::isPresented(sheet))
        delete sheet;
}

void LayersViewController::setBlendMode(qint64 code)
{
    if (!selectedLayer || !selectedLayer->elementLayer)
        return;
    const QString ID = selectedLayer->elementLayer->ID;
    const auto row = std::find_if(layers.cbegin(), layers.cend(),
                                  [&ID](const std::shared_ptr<ElementLayer>& layer) { return layer->ID == ID; });
    if (row == layers.cend())
        return;
    (*row)->blendMode = code;
    ElementView* element = findElement(ID);
    if (!element)
        return;
    element->applyBlendMode(code);
    element->applyFilters();
    element->captureElementState(false);
    if (delegate)
        delegate->layerLookChanged(ID);
}

// ---- reordering -----------------------------------------------------------------------------

LayerDragSnapshot* LayersViewController::snapshotImageView(QWidget* view)
{
    // Only what the view and its children draw, on a clear ground, at the
    // screen's scale (a grab would paint the palette's background first).
    const qreal scale = view->devicePixelRatioF();
    QImage picture((QSizeF(view->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return new LayerDragSnapshot(picture, QSizeF(view->size()));
}

void LayersViewController::stopDragAnimations()
{
    liftTween_->stop();
    revealTween_->stop();
    dropTween_->stop();
}

void LayersViewController::longPressGestureRecognized(GestureState gesture, const QPointF& location)
{
    DragState& state = dragState();
    const std::optional<int> row = rowAt(location);

    // Sky rows stay where they are: touching one ends the drag at once, with
    // the dragged row shown where it stands. The lift stops too, so that its
    // end cannot hide that row again.
    if (row && layers.at(*row)->skyLayer) {
        stopDragAnimations();
        if (state.dragIndexPath) {
            if (LayerCell* cell = cellForRow(*state.dragIndexPath)) {
                cell->show();
                setRowAlpha(cell, 1);
            }
        }
        delete state.dragSnapshot.data();
        state = DragState{};
        return;
    }

    switch (gesture) {
    case GestureState::began: {
        if (!row)
            return;
        LayerCell* cell = cellForRow(*row);
        if (!cell)
            return;
        // A drop still settling from an earlier drag ends now.
        if (state.dragSnapshot || state.dragIndexPath) {
            stopDragAnimations();
            if (state.dragIndexPath)
                if (LayerCell* earlier = cellForRow(*state.dragIndexPath)) {
                    earlier->show();
                    setRowAlpha(earlier, 1);
                }
            delete state.dragSnapshot.data();
            state = DragState{};
        }
        state.dragIndexPath = *row;
        LayerDragSnapshot* snapshot = snapshotImageView(cell);
        const QPointF from = QRectF(cell->geometry()).center();
        snapshot->setParent(table_);
        snapshot->setCenter(from);
        ViewHelpers::setAlpha(snapshot, 0);
        snapshot->show();
        snapshot->raise();
        state.dragSnapshot = snapshot;
        liftTargetY_ = location.y();
        state.dragLiftAnimating = true;

        const QPointer<LayerCell> dragged(cell);
        const QPointer<LayerDragSnapshot> lifted(snapshot);
        liftTween_->start(
            liftSeconds,
            [this, dragged, lifted, from](double t) {
                const double f = eased(t);
                if (lifted) {
                    lifted->setCenter(QPointF(from.x(), mix(from.y(), liftTargetY_, f)));
                    lifted->setScale(mix(1.0, 1.05, f));
                    ViewHelpers::setAlpha(lifted, mix(0.0, 0.98, f));
                }
                if (dragged)
                    setRowAlpha(dragged, 1 - f);
            },
            [this, dragged](bool finished) {
                if (!finished)
                    return;
                DragState& state = dragState();
                state.dragLiftAnimating = false;
                if (!dragged)
                    return;
                if (state.dragRevealPending) {
                    state.dragRevealPending = false;
                    const double start = ViewHelpers::alpha(dragged);
                    revealTween_->start(liftSeconds, [dragged, start](double t) {
                        if (dragged)
                            setRowAlpha(dragged, mix(start, 1.0, eased(t)));
                    });
                } else {
                    dragged->hide();
                }
            });
        return;
    }
    case GestureState::changed: {
        LayerDragSnapshot* snapshot = state.dragSnapshot;
        if (!snapshot)
            return;
        snapshot->setCenter(QPointF(snapshot->center().x(), location.y()));
        liftTargetY_ = location.y();
        if (!row || !state.dragIndexPath || *row == *state.dragIndexPath)
            return;
        const int from = *state.dragIndexPath;
        const int to = *row;
        QStringList rowIDs;
        for (const std::shared_ptr<ElementLayer>& layer : std::as_const(layers))
            rowIDs.append(layer->ID);
        const QList<QPair<QString, QString>> exchanges = layers_panel::reorderExchanges(rowIDs, from, to);
        layers.move(from, to);
        cells_.move(from, to);
        placeCells();
        snapshot->raise();
        if (delegate)
            for (const QPair<QString, QString>& exchange : exchanges)
                delegate->moveLayer(exchange.first, exchange.second);
        state.dragIndexPath = to;
        return;
    }
    case GestureState::ended:
    case GestureState::cancelled: endDrag(); return;
    }
}

void LayersViewController::endDrag()
{
    DragState& state = dragState();
    if (!state.dragIndexPath)
        return;
    LayerCell* cell = cellForRow(*state.dragIndexPath);
    if (!cell) {
        delete state.dragSnapshot.data();
        state = DragState{};
        return;
    }
    if (state.dragLiftAnimating) {
        state.dragRevealPending = true;
    } else {
        cell->show();
        setRowAlpha(cell, 0);
    }
    const QPointer<LayerCell> dropped(cell);
    const QPointer<LayerDragSnapshot> snapshot(state.dragSnapshot);
    const QPointF fromCentre = snapshot ? snapshot->center() : QPointF();
    const double fromScale = snapshot ? snapshot->scale() : 1;
    const double fromAlpha = snapshot ? ViewHelpers::alpha(snapshot) : 0;
    const double cellAlpha = ViewHelpers::alpha(cell);
    dropTween_->start(
        liftSeconds,
        [dropped, snapshot, fromCentre, fromScale, fromAlpha, cellAlpha](double t) {
            const double f = eased(t);
            if (snapshot && dropped) {
                const QPointF to = QRectF(dropped->geometry()).center();
                snapshot->setCenter(QPointF(mix(fromCentre.x(), to.x(), f), mix(fromCentre.y(), to.y(), f)));
            }
            if (snapshot) {
                snapshot->setScale(mix(fromScale, 1.0, f));
                ViewHelpers::setAlpha(snapshot, mix(fromAlpha, 0.0, f));
            }
            if (dropped)
                setRowAlpha(dropped, mix(cellAlpha, 1.0, f));
        },
        [snapshot](bool finished) {
            if (!finished)
                return;
            DragState& state = dragState();
            state.dragIndexPath.reset();
            delete snapshot.data();
            state.dragSnapshot = nullptr;
        });
}

// ---- widget ---------------------------------------------------------------------------------

void LayersViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void LayersViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTable();
}

void LayersViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kTableBackground);
}
