#include "ai/screens/VideoQueueViewWidgets.h"

#include "platform/files/Folders.h"

#include "ai/screens/VideoQueueViewLogic.h"
#include "common/ImageHelpers.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kCyan(100, 210, 255);
const QColor kPurple(191, 90, 242);

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Room around the thumbnail that a glow image covers.
constexpr int kGlowMargin = 40;

// The two cyan shadows of a thumbnail, one image: the near one at 80 % with
// `nearRadius`, the far one at 40 % with twice that. A shadow's radius is
// taken as twice the blur's standard deviation.
QImage glowImage(double nearRadius)
{
    const int side = VideoQueueRow::thumbnailSide + 2 * kGlowMargin;
    const QRectF box(kGlowMargin, kGlowMargin, VideoQueueRow::thumbnailSide, VideoQueueRow::thumbnailSide);
    auto shadow = [&](double alpha, double radius) {
        QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kCyan, alpha));
        painter.drawRoundedRect(box, VideoQueueRow::cornerRadius, VideoQueueRow::cornerRadius);
        painter.end();
        return blurred(layer, radius / 2);
    };
    QImage glow = shadow(0.8, nearRadius);
    QPainter painter(&glow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.drawImage(0, 0, shadow(0.4, 2 * nearRadius));
    painter.end();
    return glow;
}

// Small glow (radii 8 and 16) and large glow (16 and 32), made once.
const QImage& smallGlow()
{
    static const QImage glow = glowImage(8);
    return glow;
}
const QImage& largeGlow()
{
    static const QImage glow = glowImage(16);
    return glow;
}

bool isPictureFormat(const QString& format) { return format.startsWith(QLatin1String("image/")); }

} // namespace

QList<VideoQueueDroppedItem> videoQueueDroppedItems(const QMimeData& data)
{
    QList<VideoQueueDroppedItem> items;
    bool namedUrls = false;
    for (const QUrl& url : data.urls()) {
        namedUrls = true;
        if (url.isLocalFile())
            items.append({url.toLocalFile(), {}});
    }
    if (namedUrls)
        return items;

    const QStringList formats = data.formats();
    for (const QString& preferred : {QStringLiteral("image/png"), QStringLiteral("image/jpeg")})
        if (formats.contains(preferred))
            return {{QString(), data.data(preferred)}};
    for (const QString& format : formats)
        if (isPictureFormat(format))
            return {{QString(), data.data(format)}};
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&buffer, "PNG"))
            return {{QString(), bytes}};
    }
    if (!formats.isEmpty())
        return {{QString(), data.data(formats.first())}};
    return {};
}

std::optional<QByteArray> readVideoQueueDroppedItem(const VideoQueueDroppedItem& item)
{
    if (item.path.isEmpty())
        return item.data;
    const QFileInfo info(item.path);
    if (!info.isFile() || !info.isReadable() || info.size() > maximumDroppedFileBytes)
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = platform::readUpTo(file, maximumDroppedFileBytes);
    if (bytes.size() > maximumDroppedFileBytes)
        return std::nullopt;
    return bytes;
}

// --- Row ---------------------------------------------------------------------------------

VideoQueueRow::VideoQueueRow(const VideoQueueItem& item, QImage thumbnail, std::function<double()> glowLevel,
                             QWidget* parent)
    : QWidget(parent), id_(item.id), status_(item.status), thumbnail_(std::move(thumbnail)),
      glowLevel_(std::move(glowLevel))
{
    setObjectName(QStringLiteral("videoQueueRow"));
    auto* row = new QHBoxLayout(this);
    // 15 points round the row and 4 more above and below.
    row->setContentsMargins(15, 19, 15, 19);
    row->setSpacing(8);
    row->addSpacing(thumbnailSide + 8);

    QFont subheadline = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    subheadline.setPixelSize(15);
    idLabel_ = new QLabel(item.id.toString(QUuid::WithoutBraces).toUpper(), this);
    idLabel_->setObjectName(QStringLiteral("videoQueueRowId"));
    idLabel_->setFont(subheadline);
    idLabel_->setStyleSheet(QStringLiteral("color: rgb(142, 142, 147); background: transparent;"));
    idLabel_->setMinimumWidth(0);
    idLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (item.status == ProcessingStatus::failed) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addStretch(1);
        texts->addWidget(idLabel_);
        const QString reason = item.failureReason.isEmpty() ? QStringLiteral("The video could not be made.")
                                                            : item.failureReason;
        reasonLabel_ = new QLabel(reason, this);
        reasonLabel_->setObjectName(QStringLiteral("videoQueueRowReason"));
        QFont footnote = subheadline;
        footnote.setPixelSize(13);
        reasonLabel_->setFont(footnote);
        reasonLabel_->setWordWrap(true);
        reasonLabel_->setStyleSheet(QStringLiteral("color: rgb(235, 235, 245); background: transparent;"));
        reasonLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(reasonLabel_);
        texts->addStretch(1);
        row->addLayout(texts, 1);
    } else {
        row->addWidget(idLabel_, 1);
    }

    statusLabel_ = new QLabel(rawValue(item.status), this);
    statusLabel_->setObjectName(QStringLiteral("videoQueueRowStatus"));
    statusLabel_->setFont(subheadline);
    statusLabel_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                    .arg(video_queue_view::statusColor(item.status).name()));
    row->addWidget(statusLabel_);

    if (item.status == ProcessingStatus::failed) {
        retryButton_ = new QPushButton(QStringLiteral("Retry"), this);
        retryButton_->setObjectName(QStringLiteral("videoQueueRowRetry"));
        retryButton_->setFont(subheadline);
        retryButton_->setFixedHeight(32);
        retryButton_->setCursor(Qt::PointingHandCursor);
        retryButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                                   " border: 1px solid %1; border-radius: 16px; padding: 0 14px; }"
                                                   "QPushButton:pressed { background: rgba(255, 255, 255, 20); }")
                                        .arg(kCyan.name()));
        const QUuid id = id_;
        connect(retryButton_, &QPushButton::clicked, this, [this, id] { emit retryRequested(id); });
        row->addWidget(retryButton_);
    }

    setFixedHeight(rowHeight);
}

QRect VideoQueueRow::thumbnailRect() const
{
    return QRect(15, (height() - thumbnailSide) / 2, thumbnailSide, thumbnailSide);
}

void VideoQueueRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = thumbnailRect();

    // The two glows cross-fade as the swing goes from small to large.
    const double level = glowLevel_ ? glowLevel_() : 0.0;
    const QPoint glowOrigin = box.topLeft() - QPoint(kGlowMargin, kGlowMargin);
    painter.setOpacity(1.0 - level);
    painter.drawImage(glowOrigin, smallGlow());
    painter.setOpacity(level);
    painter.drawImage(glowOrigin, largeGlow());
    painter.setOpacity(1.0);

    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(box, Qt::black);
    if (!thumbnail_.isNull())
        painter.drawImage(QRectF(box), thumbnail_);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(kCyan, 0.8), 2));
    painter.drawPath(clip);
}

void VideoQueueRow::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(id_, event->globalPos());
    event->accept();
}

void VideoQueueRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit appeared();
}

// --- Drop area ---------------------------------------------------------------------------

VideoQueueDropArea::VideoQueueDropArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoQueueDropArea"));
    setAcceptDrops(true);
    setFixedHeight(100);
    const QColor grey = withAlpha(QColor(142, 142, 147), 0.6);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setPixmap(platform::ui::systemSymbolPixmap(QStringLiteral("photo.badge.plus"), 40, grey,
                                                      platform::ui::SymbolWeight::regular, devicePixelRatioF()));
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);
    text_ = new QLabel(QStringLiteral("Drop Images Here"), this);
    text_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14));
    text_->setAlignment(Qt::AlignCenter);
    text_->setStyleSheet(QStringLiteral("color: rgba(142, 142, 147, 153); background: transparent;"));
    column->addWidget(text_);
    column->addStretch(1);
}

void VideoQueueDropArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kPurple, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

void VideoQueueDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VideoQueueDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VideoQueueDropArea::dropEvent(QDropEvent* event)
{
    // Everything is copied now: the drag's data goes with the drag.
    const QList<VideoQueueDroppedItem> items = videoQueueDroppedItems(*event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop)
        onDrop(items);
}
