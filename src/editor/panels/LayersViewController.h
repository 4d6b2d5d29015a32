// The layers panel: the elements on the editor's canvas as a scrolling
// column of rows, frontmost first, closed by a fixed "IMAGE" row that stands
// for the base photo. From a row the user shows or hides an element, locks
// it, picks its blend mode, duplicates or deletes it, and reorders the stack
// by holding a row (0.5 s, within 10 points) and dragging it. The header's
// button starts the import of a new layer.
//
// The panel keeps nothing of its own beyond its rows: it reads the canvas's
// element views when it is built and writes every change straight into
// them, their recorded states and the editor (its LayersDelegate). The
// editor makes a new panel each time and presents it as a popover.
//
// Every delay (the options' 0.2 s, the drag's 0.25 s animations, the hold
// of the long press) runs on the dispatch clock. One drag runs at a time in
// the whole program; its state is shared by every panel.
#pragma once

#include "canvas/operations/ElementLayer.h"
#include "editor/panels/LayerCellDelegate.h"
#include "editor/panels/LayersPanelLayout.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CanvasView;
class CellImageView;
class ElementView;
class LayerCell;
class LayerDragSnapshot;
class LayersDelegate;
class PDLAlertController;
class QAbstractButton;
class QLabel;
class QScrollArea;

namespace feedback_anim {
class DispatchTween;
}
namespace platform::ui {
class ActionSheet;
}

class LayersViewController : public QWidget, public LayerCellDelegate {
    Q_OBJECT
public:
    // `delegate` is the editor (not owned; it outlives a presented panel),
    // `imageView` its canvas view. The rows are built at once.
    LayersViewController(LayersDelegate* delegate, CanvasView* imageView, QWidget* parent = nullptr);
    ~LayersViewController() override;

    // Makes the editor open this panel from its layers command.
    static void registerWithEditor();

    const QString cellId = QStringLiteral("cellId");
    QPointer<CanvasView> imageView;
    // The rows; index = row. The cells show these same records.
    QList<std::shared_ptr<ElementLayer>> layers;
    LayersDelegate* delegate = nullptr;
    // The base photo's thumbnail for the "IMAGE" row; null without a photo.
    QImage backgroundIcon;
    // The row whose options or blend-mode sheet opened last.
    QPointer<LayerCell> selectedLayer;

    // Builds the rows from the canvas again and shows them.
    void reloadLayers();
    // Applies a blend-mode code to the element of `selectedLayer`.
    void setBlendMode(qint64 code);

    // The reorder gesture, as the long press reports it: the pointer in the
    // table's coordinates (`tableView()`'s content).
    enum class GestureState { began, changed, ended, cancelled };
    void longPressGestureRecognized(GestureState state, const QPointF& location);

    // The header's buttons and the Escape key.
    void onClose();
    void onImport();
    void onEscape();

    // LayerCellDelegate.
    void toggleLayerVisibility(LayerCell* cell, bool visible) override;
    void toggleLayerLock(LayerCell* cell, bool locked) override;
    void deleteLayer(LayerCell* cell) override;
    void duplicateLayer(LayerCell* cell) override;
    void showLayerOptions(LayerCell* cell) override;
    void showBlendModeMenu(LayerCell* cell) override;

    // The element of a row: the first element view among the delegate's
    // canvas subviews with that ID, or nullptr.
    ElementView* findElement(const QString& ID) const;

    // The table: a scroll area whose content holds the header, the rows
    // and the "IMAGE" row (the table's coordinate space).
    QScrollArea* scrollView() const { return scrollArea_; }
    QWidget* tableView() const { return table_; }
    LayerCell* cellForRow(int row) const;
    // The row under `location` (table coordinates), if any.
    std::optional<int> rowAt(const QPointF& location) const;
    QRect rowRect(int row) const;
    QWidget* headerView() const { return header_; }
    QLabel* headerTitle() const { return headerTitle_; }
    QAbstractButton* importButton() const { return importButton_; }
    // Only on the phone idiom.
    QAbstractButton* closeButton() const { return closeButton_; }
    QWidget* imageRow() const { return imageRow_; }
    CellImageView* imageRowIcon() const { return imageRowIcon_; }
    QLabel* imageRowLabel() const { return imageRowLabel_; }
    // The sheets opened last (null once they are gone).
    PDLAlertController* optionsAlert() const;
    platform::ui::ActionSheet* blendModeSheet() const;

    // The drag in progress, shared by every panel of the program.
    struct DragState {
        QPointer<LayerDragSnapshot> dragSnapshot;
        std::optional<int> dragIndexPath;
        bool dragLiftAnimating = false;
        bool dragRevealPending = false;
    };
    static DragState& dragState();

    // The floating picture of `view` for a drag.
    static LayerDragSnapshot* snapshotImageView(QWidget* view);

    static constexpr double liftSeconds = 0.25;
    static constexpr double longPressSeconds = 0.5;
    static constexpr double longPressMovement = 10;
    static constexpr double optionDelaySeconds = 0.2;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class LongPress;

    void buildHeader();
    void setupImageRow();
    void reloadTable();
    void layoutTable();
    void placeCells();
    void endDrag();
    void stopDragAnimations();

    layers_panel::Metrics metrics_;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* table_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* headerTitle_ = nullptr;
    QAbstractButton* importButton_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QWidget* imageRow_ = nullptr;
    CellImageView* imageRowBackground_ = nullptr;
    CellImageView* imageRowIcon_ = nullptr;
    QLabel* imageRowLabel_ = nullptr;
    QList<LayerCell*> cells_;
    QPointer<PDLAlertController> optionsAlert_;
    QPointer<platform::ui::ActionSheet> blendModeSheet_;
    // The editor behind `delegate`, when it is an object, to tell whether it
    // is still there when deferred work runs.
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    std::unique_ptr<LongPress> longPress_;
    feedback_anim::DispatchTween* liftTween_ = nullptr;
    feedback_anim::DispatchTween* revealTween_ = nullptr;
    feedback_anim::DispatchTween* dropTween_ = nullptr;
    // Where the snapshot's centre heads during the lift (the pointer's y).
    double liftTargetY_ = 0;
};
