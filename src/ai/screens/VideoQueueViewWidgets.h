// The widgets the video queue screen is built of: one row of the list (the
// glowing thumbnail, the item's id and its coloured status word; a failed
// item also says why and offers Retry) and the drop area, with what a drop
// hands over.
#pragma once

#include "ai/video/VideoQueueItem.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;
class QPushButton;

// One dropped item as the drop hands it over: a local file (read later,
// off the main thread) or the bytes the drag carried.
struct VideoQueueDroppedItem {
    QString path;
    QByteArray data;
};

// The items of a drop, in the order of the drag: each local file it names;
// without files, the picture bytes it carries (PNG, then JPEG, then any image
// type, then a picture this program put in the drag), else the bytes of its
// first format. Addresses that are no local files are not fetched.
QList<VideoQueueDroppedItem> videoQueueDroppedItems(const QMimeData& data);

// The bytes of a dropped item: a file's content when it is a readable regular
// file of at most `maximumFileBytes`, else nothing. Any thread.
inline constexpr qint64 maximumDroppedFileBytes = 256LL * 1024 * 1024;
std::optional<QByteArray> readVideoQueueDroppedItem(const VideoQueueDroppedItem& item);

class VideoQueueRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int thumbnailSide = 80;
    static constexpr int cornerRadius = 8;
    // 15 points round the thumbnail and 4 more above and below.
    static constexpr int rowHeight = thumbnailSide + 2 * 19;

    // `glowLevel` tells the glow's current swing (0 small … 1 large).
    VideoQueueRow(const VideoQueueItem& item, QImage thumbnail, std::function<double()> glowLevel,
                  QWidget* parent = nullptr);

    const QUuid& itemId() const { return id_; }
    ProcessingStatus status() const { return status_; }
    const QImage& thumbnail() const { return thumbnail_; }
    QLabel* idLabel() const { return idLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    // Why the item failed, under its id; null unless it failed.
    QLabel* reasonLabel() const { return reasonLabel_; }
    // Puts a failed item back in line; null unless it failed.
    QPushButton* retryButton() const { return retryButton_; }
    // Where the thumbnail is drawn, in the row's coordinates.
    QRect thumbnailRect() const;

signals:
    // A right click (or the menu key) on the row, at a global position.
    void contextMenuRequested(const QUuid& id, const QPoint& globalPosition);
    // The row came on screen.
    void appeared();
    // Retry was pressed.
    void retryRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QUuid id_;
    ProcessingStatus status_;
    QImage thumbnail_;
    std::function<double()> glowLevel_;
    QLabel* idLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    QPushButton* retryButton_ = nullptr;
};

// "Drop Images Here" under the picture symbol, in a purple rounded outline.
// Any drag is welcome; a drop hands its items to `onDrop` and is accepted at
// once.
class VideoQueueDropArea : public QWidget {
    Q_OBJECT
public:
    explicit VideoQueueDropArea(QWidget* parent = nullptr);

    std::function<void(const QList<VideoQueueDroppedItem>& items)> onDrop;

    QLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};
