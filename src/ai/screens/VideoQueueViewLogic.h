// The video queue screen's decisions, without widgets: how an imported
// picture becomes a queue item (its full picture and thumbnail), the order
// in which the rows are listed, when the Start button is enabled and what
// it says, the colour of each status word, and the swing of the thumbnails'
// glow.
#pragma once

#include "ai/video/VideoQueueItem.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace video_queue_view {

// Longest side of the full picture and of the thumbnail, in points.
inline constexpr double fullImageLimit = 1024;
inline constexpr double thumbnailLimit = 200;

// The picture itself when its longer side is at most `limit`; otherwise a
// transparent redraw at scale 1 whose longer side equals `limit`. Null when
// there is no picture or the redraw could not be made.
QImage preparedImage(const QImage& image, double limit);

// A new pending item for an imported picture: a fresh id, imported now, the
// PNG of its full picture and of its thumbnail (each empty when PNG encoding
// gave nothing). None when the picture is null or cannot be scaled.
std::optional<VideoQueueItem> makeQueueItem(const QImage& image);

// Positions in `queue` in the order the list shows them: newest import
// first, items imported at the same moment in queue order.
QList<int> displayOrder(const QList<VideoQueueItem>& queue);

// The Start button works when something is queued and the queue is not
// being worked through.
bool startEnabled(bool isProcessing, qsizetype queueLength);
QString startTitle(bool isProcessing);

// pending grey, processing yellow, completed green, failed red.
QColor statusColor(ProcessingStatus status);

// How the screen lays out its parts. In one column (the list between the
// drop area and the buttons) while that leaves the list room for at least
// `listRowsInView` rows; on a screen too short for that, the controls go in a
// column at the left and the list takes the whole height beside them.
enum class Arrangement { column, listBesideControls };
inline constexpr int listRowsInView = 3;
// `screenHeight`: the screen's height; `heightWithoutList`: what one column
// takes besides the list; `rowHeight`: one row with its separator.
Arrangement arrangement(int screenHeight, int heightWithoutList, int rowHeight);

// The glow swings between its small and its large form, eased in and out,
// 1.5 s each way, for as long as it runs: 0 (small) at `seconds` 0, 1
// (large) at 1.5 s, 0 again at 3 s.
inline constexpr double glowSwingSeconds = 1.5;
double glowLevel(double seconds);

} // namespace video_queue_view
