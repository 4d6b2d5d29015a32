// The video queue screen: where the user gathers the images that the app's
// batch video queue (`VideoQueue::shared()`) turns into videos, starts and
// stops the worker, watches each item's status and removes items.
//
// Images come in through "+ Add Images" (the photo picker, up to ten at a
// time, as a sheet) and through the drop area; each becomes a pending item
// with its picture scaled to at most 1024 points and a thumbnail of at most
// 200, saved at once. A dropped item that is no picture, or a picture that
// cannot be scaled, adds nothing. The list shows the items newest first,
// each with a pulsing cyan thumbnail, its id and its status in colour (a
// failed item with its reason and a Retry button); a right click on a row
// offers "Delete". Below the list: "Start Processing"
// ("Processing..." while the worker runs; disabled then and for an empty
// queue), "Cancel Process", "Clear Queue" (removes completed and failed
// items) and "Remove All". The close button runs `dismiss`. On a screen too
// short to show three rows in that one column, the controls stand in a
// column of their own at the left and the list takes the height beside them.
//
// The queue and the worker's switch belong to the app-wide queue, so the
// screen shows the queue as it stands whenever it is opened, a job under way
// included, and a job outlives the screen. Main thread only.
#pragma once

#include "ai/screens/ImagePicker.h"
#include "ai/screens/VideoQueueViewLogic.h"
#include "ai/video/VideoQueueItem.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VideoQueue;
class VideoQueueDropArea;
class VideoQueueRow;
struct VideoQueueDroppedItem;

class VideoQueueView : public QWidget {
    Q_OBJECT
public:
    explicit VideoQueueView(QWidget* parent = nullptr);
    ~VideoQueueView() override;

    // The app-wide queue, in import order, and its worker's switch.
    const QList<VideoQueueItem>& queue() const;
    bool isProcessing() const;

    // The photo picker sheet is shown.
    bool showingPicker() const { return showingPicker_; }
    void setShowingPicker(bool showing);
    // Drives the thumbnails' pulse; set when a row first comes on screen.
    bool glowPulse() const { return glowPulse_; }
    // The pulse's current swing, 0 (small glow) … 1 (large glow).
    double glowLevel() const;

    // Closes the screen. By default it dismisses the presented screen this
    // view lies in (the view itself or its host), or closes its window.
    std::function<void()> dismiss;

    // What the controls do.
    void addPickedImages(const QList<QImage>& images);
    void addDroppedImages(const QList<QByteArray>& items);
    void startProcessing();
    void cancelProcessing();
    void removeItem(const QUuid& id);
    // A failed item's Retry: back in line, and the worker switched on.
    void retryItem(const QUuid& id);
    void clearFinished();
    void removeAll();

    QPushButton* addButton() const { return add_; }
    VideoQueueDropArea* dropArea() const { return dropArea_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* removeAllButton() const { return removeAll_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    QScrollArea* list() const { return list_; }
    // One column, or the controls beside the list on a short screen.
    video_queue_view::Arrangement arrangement() const { return arrangement_; }
    // The rows as listed, top to bottom.
    const QList<VideoQueueRow*>& rows() const { return rows_; }
    // The shown picker sheet, or null.
    ImagePicker* picker() const { return picker_; }
    // The menu of the row for `id`, as a right click shows it ("Delete").
    QMenu* rowMenu(const QUuid& id);

    static constexpr double glowTickSeconds = 1.0 / 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void arrange(video_queue_view::Arrangement arrangement);
    void rebuildRows();
    void updateButtons();
    void dropItems(const QList<VideoQueueDroppedItem>& items);
    void presentPicker();
    void pickerGone(QObject* picker);
    void startGlow();
    void scheduleGlowTick();
    void dismissScreen();

    VideoQueue& videoQueue() const;

    bool showingPicker_ = false;
    bool glowPulse_ = false;
    double glowStart_ = 0;
    int glowGeneration_ = 0;
    QHash<QUuid, QImage> thumbnails_;

    video_queue_view::Arrangement arrangement_ = video_queue_view::Arrangement::column;
    QGridLayout* body_ = nullptr;
    QWidget* aboveList_ = nullptr;
    QWidget* listBox_ = nullptr;
    QWidget* belowList_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QPushButton* add_ = nullptr;
    VideoQueueDropArea* dropArea_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QList<VideoQueueRow*> rows_;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* removeAll_ = nullptr;
    QPointer<ImagePicker> picker_;
    QPointer<QWidget> menu_;
};
