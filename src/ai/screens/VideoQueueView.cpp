#include "ai/screens/VideoQueueView.h"

#include "ai/screens/ImagePicker.h"
#include "ai/screens/VideoQueueViewLogic.h"
#include "ai/screens/VideoQueueViewWidgets.h"
#include "ai/video/VideoQueue.h"
#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pictures brought in are decoded within these limits; anything larger than
// the side is reduced while decoding (the queue keeps at most 1024 anyway).
const platform::ImageDecodeLimits kImportLimits{256, 4096};
// Thumbnails come from the queue file.
const platform::ImageDecodeLimits kThumbnailLimits{16, 1024};

const QColor kRed(255, 69, 58);

// Points: the room above the column (under the header bar), between its
// parts, round the list and between two rows; the width of the controls'
// column when they stand beside the list.
constexpr int kTopPadding = 60;
constexpr int kSpacing = 8;
constexpr int kListPadding = 15;
constexpr int kSeparatorHeight = 1;
constexpr int kControlsColumnWidth = 420;

QString rgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(int(std::lround(alpha * 255)));
}

QPushButton* outlinedButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                         " border: 1px solid %1; border-radius: 20px; padding: 0 16px; }"
                                         "QPushButton:pressed { background: rgba(255, 255, 255, 20); }")
                              .arg(rgba(kRed, 0.7)));
    return button;
}

QWidget* padded(QWidget* content, QMargins margins, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

} // namespace

VideoQueueView::VideoQueueView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoQueueView"));
    QPointer<VideoQueueView> self(this);
    dismiss = [self] {
        if (self)
            self->dismissScreen();
    };
    build();

    VideoQueue& shared = videoQueue();
    connect(&shared, &VideoQueue::queueChanged, this, [this] {
        rebuildRows();
        updateButtons();
    });
    connect(&shared, &VideoQueue::isProcessingChanged, this, [this] { updateButtons(); });
    rebuildRows();
    updateButtons();
}

VideoQueueView::~VideoQueueView()
{
    // A sheet left open by a screen that is going goes with it.
    if (picker_ && platform::ui::Presenter::isPresented(picker_) && !platform::ui::Presenter::isBeingDismissed(picker_))
        platform::ui::Presenter::dismiss(picker_, false);
}

VideoQueue& VideoQueueView::videoQueue() const { return VideoQueue::shared(); }

const QList<VideoQueueItem>& VideoQueueView::queue() const { return videoQueue().queue(); }

bool VideoQueueView::isProcessing() const { return videoQueue().isProcessing(); }

// --- Layout --------------------------------------------------------------------------------

void VideoQueueView::build()
{
    const bool tablet = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kTopPadding, 0, 0);
    body_ = new QGridLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(kSpacing);
    outer->addLayout(body_);
    // The parts above the list and below it, each a column of its own, so
    // that they can also stand together beside the list.
    aboveList_ = new QWidget(this);
    auto* column = new QVBoxLayout(aboveList_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    add_ = new QPushButton(QStringLiteral("+ Add Images"), this);
    add_->setObjectName(QStringLiteral("videoQueueAdd"));
    add_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir"), 14));
    add_->setFixedHeight(60);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                       " border: 1px solid rgba(255, 255, 255, 64); border-radius: 30px; }"
                                       "QPushButton:pressed { background: rgba(255, 255, 255, 20); }"));
    column->addWidget(padded(add_, QMargins(16, 16, 16, 16), this));

    dropArea_ = new VideoQueueDropArea(this);
    column->addWidget(padded(dropArea_, QMargins(20, 20, 20, 20), this));

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("videoQueueList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list_->viewport()->setAutoFillBackground(false);
    listContent_ = new QWidget;
    listContent_->setObjectName(QStringLiteral("videoQueueListContent"));
    listContent_->setAutoFillBackground(false);
    listColumn_ = new QVBoxLayout(listContent_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    listColumn_->addStretch(1);
    list_->setWidget(listContent_);
    // The list lies on the screen's black, like the rest of the column.
    listContent_->setAutoFillBackground(false);
    list_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px;"
                       " min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    listBox_ = padded(list_, QMargins(kListPadding, kListPadding, kListPadding, kListPadding), this);

    belowList_ = new QWidget(this);
    column = new QVBoxLayout(belowList_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    start_ = new QPushButton(this);
    start_->setObjectName(QStringLiteral("videoQueueStart"));
    start_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    start_->setFixedHeight(40);
    start_->setCursor(Qt::PointingHandCursor);
    start_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                         " border-radius: 20px; padding: 0 16px; }"
                                         "QPushButton:disabled { color: rgba(255, 255, 255, 110); background: %2; }")
                              .arg(tealAccent().name(), rgba(tealAccent(), 0.45)));
    column->addWidget(padded(start_, QMargins(15, 15, 15, 15 + 16), this));

    cancel_ = outlinedButton(QStringLiteral("Cancel Process"), this);
    cancel_->setObjectName(QStringLiteral("videoQueueCancel"));
    column->addWidget(padded(cancel_, QMargins(16, 0, 16, 16), this));

    clear_ = outlinedButton(QStringLiteral("Clear Queue"), this);
    clear_->setObjectName(QStringLiteral("videoQueueClear"));
    removeAll_ = outlinedButton(QStringLiteral("Remove All"), this);
    removeAll_->setObjectName(QStringLiteral("videoQueueRemoveAll"));
    auto* pair = new QWidget(this);
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(16, 0, 16, 16);
    pairRow->setSpacing(8);
    pairRow->addWidget(clear_);
    pairRow->addWidget(removeAll_);
    column->addWidget(pair);

    // The header bar lies over the top of the column.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("videoQueueHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    header_->setStyleSheet(QStringLiteral("#videoQueueHeader { background: rgba(44, 44, 46, 200); }"));
    auto* bar = new QHBoxLayout(header_);
    bar->setContentsMargins(16, 14, tablet ? 30 : 16, 14);
    bar->addStretch(1);
    title_ = new QLabel(QStringLiteral("VIDEO QUEUE"), header_);
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20));
    title_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179); background: transparent;"));
    bar->addWidget(title_);
    bar->addStretch(1);
    close_ = new QToolButton(header_);
    close_->setObjectName(QStringLiteral("videoQueueClose"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(close_->accessibleName());
    close_->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark"), QColor(255, 255, 255, 153)));
    close_->setIconSize(QSize(22, 22));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    bar->addWidget(close_);
    header_->raise();
    arrange(video_queue_view::Arrangement::column);

    connect(add_, &QPushButton::clicked, this, [this] { setShowingPicker(true); });
    dropArea_->onDrop = [this](const QList<VideoQueueDroppedItem>& items) { dropItems(items); };
    connect(start_, &QPushButton::clicked, this, &VideoQueueView::startProcessing);
    connect(cancel_, &QPushButton::clicked, this, &VideoQueueView::cancelProcessing);
    connect(clear_, &QPushButton::clicked, this, &VideoQueueView::clearFinished);
    connect(removeAll_, &QPushButton::clicked, this, &VideoQueueView::removeAll);
    connect(close_, &QToolButton::clicked, this, [this] {
        if (dismiss)
            dismiss();
    });
}

void VideoQueueView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void VideoQueueView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), header_->sizeHint().height());
    const int withoutList = kTopPadding + aboveList_->sizeHint().height() + belowList_->sizeHint().height()
                          + 2 * kListPadding + 2 * kSpacing;
    arrange(video_queue_view::arrangement(height(), withoutList, VideoQueueRow::rowHeight + kSeparatorHeight));
}

void VideoQueueView::arrange(video_queue_view::Arrangement arrangement)
{
    if (arrangement == arrangement_ && body_->count() > 0)
        return;
    arrangement_ = arrangement;
    for (QWidget* part : {aboveList_, listBox_, belowList_})
        body_->removeWidget(part);
    for (int line = 0; line < 3; ++line)
        body_->setRowStretch(line, 0);
    body_->setColumnStretch(0, 0);
    body_->setColumnStretch(1, 0);
    if (arrangement == video_queue_view::Arrangement::column) {
        body_->addWidget(aboveList_, 0, 0);
        body_->addWidget(listBox_, 1, 0);
        body_->addWidget(belowList_, 2, 0);
        body_->setRowStretch(1, 1);
        body_->setColumnStretch(0, 1);
        for (QWidget* part : {aboveList_, belowList_}) {
            part->setMinimumWidth(0);
            part->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    } else {
        body_->addWidget(aboveList_, 0, 0);
        body_->addWidget(belowList_, 1, 0);
        body_->addWidget(listBox_, 0, 1, 3, 1);
        body_->setRowStretch(2, 1);
        body_->setColumnStretch(1, 1);
        for (QWidget* part : {aboveList_, belowList_})
            part->setFixedWidth(kControlsColumnWidth);
    }
}

void VideoQueueView::rebuildRows()
{
    rows_.clear();
    while (listColumn_->count() > 1) {
        QLayoutItem* item = listColumn_->takeAt(0);
        delete item->widget();
        delete item;
    }

    const QList<VideoQueueItem>& items = queue();
    QSet<QUuid> present;
    QPointer<VideoQueueView> self(this);
    const QList<int> order = video_queue_view::displayOrder(items);
    for (int position = 0; position < order.size(); ++position) {
        const VideoQueueItem& item = items[order[position]];
        present.insert(item.id);
        auto cached = thumbnails_.find(item.id);
        if (cached == thumbnails_.end())
            cached = thumbnails_.insert(item.id, platform::decodeImageData(item.thumbnailData, kThumbnailLimits).image);
        auto* row = new VideoQueueRow(item, *cached, [self] { return self ? self->glowLevel() : 0.0; }, listContent_);
        connect(row, &VideoQueueRow::contextMenuRequested, this, [this](const QUuid& id, const QPoint& at) {
            rowMenu(id)->popup(at);
        });
        connect(row, &VideoQueueRow::appeared, this, &VideoQueueView::startGlow);
        // On the next turn: the retry rebuilds the rows, the pressed button's among them.
        connect(row, &VideoQueueRow::retryRequested, this,
                [this](const QUuid& id) { platform::Dispatch::main(this, [this, id] { retryItem(id); }); });
        if (position > 0) {
            auto* separator = new QFrame(listContent_);
            separator->setFixedHeight(kSeparatorHeight);
            separator->setStyleSheet(QStringLiteral("background: rgba(84, 84, 88, 150); border: none;"));
            listColumn_->insertWidget(listColumn_->count() - 1, separator);
            separator->show();
        }
        listColumn_->insertWidget(listColumn_->count() - 1, row);
        // Shown now rather than on the next turn of the event loop.
        row->show();
        rows_.append(row);
    }
    for (auto it = thumbnails_.begin(); it != thumbnails_.end();)
        it = present.contains(it.key()) ? std::next(it) : thumbnails_.erase(it);
}

void VideoQueueView::updateButtons()
{
    const bool processing = isProcessing();
    start_->setText(video_queue_view::startTitle(processing));
    start_->setEnabled(video_queue_view::startEnabled(processing, queue().size()));
}

QMenu* VideoQueueView::rowMenu(const QUuid& id)
{
    delete menu_;
    auto* menu = new QMenu(this);
    menu_ = menu;
    menu->setObjectName(QStringLiteral("videoQueueRowMenu"));
    menu->setStyleSheet(QStringLiteral("QMenu { background: #2c2c2e; border-radius: 8px; padding: 4px; }"
                                        "QMenu::item { color: %1; padding: 6px 16px 6px 8px; }"
                                        "QMenu::item:selected { background: rgba(255, 255, 255, 30); }")
                             .arg(kRed.name()));
    QAction* remove = menu->addAction(platform::ui::systemSymbol(QStringLiteral("trash"), kRed), QStringLiteral("Delete"));
    QPointer<VideoQueueView> self(this);
    connect(remove, &QAction::triggered, this, [self, id] {
        if (self)
            self->removeItem(id);
    });
    return menu;
}

// --- Actions -------------------------------------------------------------------------------

void VideoQueueView::addPickedImages(const QList<QImage>& images)
{
    for (const QImage& image : images) {
        std::optional<VideoQueueItem> item = video_queue_view::makeQueueItem(image);
        if (!item) {
            platform::debugLog(QStringLiteral("Queue: a picked image could not be scaled."));
            continue;
        }
        QList<VideoQueueItem> items = queue();
        items.append(std::move(*item));
        videoQueue().setQueue(std::move(items));
    }
}

void VideoQueueView::addDroppedImages(const QList<QByteArray>& data)
{
    QList<VideoQueueItem> items = queue();
    for (const QByteArray& bytes : data) {
        const platform::DecodedImage decoded = platform::decodeImageData(bytes, kImportLimits);
        if (!decoded.ok()) {
            platform::debugLog(QStringLiteral("Queue: a dropped item is no image: ") + decoded.error);
            continue;
        }
        std::optional<VideoQueueItem> item = video_queue_view::makeQueueItem(decoded.image);
        if (!item) {
            platform::debugLog(QStringLiteral("Queue: a dropped image could not be scaled."));
            continue;
        }
        items.append(std::move(*item));
    }
    videoQueue().setQueue(std::move(items));
}

void VideoQueueView::dropItems(const QList<VideoQueueDroppedItem>& items)
{
    // Files are read off the main thread; the pictures join the queue on it.
    QPointer<VideoQueueView> self(this);
    platform::Dispatch::global([self, items] {
        QList<QByteArray> data;
        for (const VideoQueueDroppedItem& item : items) {
            if (std::optional<QByteArray> bytes = readVideoQueueDroppedItem(item))
                data.append(std::move(*bytes));
            else
                platform::debugLog(QStringLiteral("Queue: cannot read the dropped file ") + item.path);
        }
        platform::Dispatch::main([self, data] {
            if (self)
                self->addDroppedImages(data);
        });
    });
}

void VideoQueueView::startProcessing()
{
    videoQueue().setIsProcessing(true);
    videoQueue().processNextItem();
}

void VideoQueueView::cancelProcessing() { videoQueue().setIsProcessing(false); }

void VideoQueueView::retryItem(const QUuid& id)
{
    videoQueue().retryItem(id);
}

void VideoQueueView::removeItem(const QUuid& id)
{
    QList<VideoQueueItem> items = queue();
    const auto found = std::find_if(items.begin(), items.end(), [&id](const VideoQueueItem& item) { return item.id == id; });
    if (found == items.end())
        return;
    items.erase(found);
    videoQueue().setQueue(std::move(items));
}

void VideoQueueView::clearFinished()
{
    const QList<VideoQueueItem> snapshot = queue();
    for (const VideoQueueItem& item : snapshot) {
        if (item.status != ProcessingStatus::completed && item.status != ProcessingStatus::failed)
            continue;
        QList<VideoQueueItem> items = queue();
        items.removeIf([&item](const VideoQueueItem& candidate) { return candidate.id == item.id; });
        videoQueue().setQueue(std::move(items));
    }
}

void VideoQueueView::removeAll() { videoQueue().setQueue({}); }

// --- The picker ----------------------------------------------------------------------------

void VideoQueueView::setShowingPicker(bool showing)
{
    if (showingPicker_ == showing)
        return;
    showingPicker_ = showing;
    if (showing) {
        presentPicker();
    } else if (picker_) {
        ImagePicker* picker = picker_;
        picker_ = nullptr;
        platform::ui::Presenter::dismiss(picker, true);
    }
}

void VideoQueueView::presentPicker()
{
    QPointer<VideoQueueView> self(this);
    auto* picker = new ImagePicker([self](const QList<QImage>& images) {
        platform::Dispatch::main([self, images] {
            if (self)
                self->addPickedImages(images);
        });
    });
    picker_ = picker;
    // However the sheet goes (a finished pick, Escape, the screen closing),
    // the flag follows it.
    picker->installEventFilter(this);
    connect(picker, &QObject::destroyed, this, [self, picker] {
        if (self)
            self->pickerGone(picker);
    });
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    platform::ui::Presenter::present(picker, this, options);
}

void VideoQueueView::pickerGone(QObject* picker)
{
    if (picker_ && picker_ != picker)
        return;  // an older sheet; a newer one is shown
    picker_ = nullptr;
    showingPicker_ = false;
}

bool VideoQueueView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == picker_.data()
        && platform::ui::Presenter::isBeingDismissed(picker_))
        pickerGone(watched);
    return QWidget::eventFilter(watched, event);
}

// --- The glow ------------------------------------------------------------------------------

double VideoQueueView::glowLevel() const
{
    return glowPulse_ ? video_queue_view::glowLevel(platform::Dispatch::now() - glowStart_) : 0.0;
}

void VideoQueueView::startGlow()
{
    if (glowPulse_)
        return;
    glowPulse_ = true;
    glowStart_ = platform::Dispatch::now();
    scheduleGlowTick();
}

void VideoQueueView::scheduleGlowTick()
{
    if (!glowPulse_ || !isVisible())
        return;
    QPointer<VideoQueueView> self(this);
    const int generation = ++glowGeneration_;
    platform::Dispatch::mainAfter(glowTickSeconds, [self, generation] {
        if (!self || self->glowGeneration_ != generation)
            return;
        for (VideoQueueRow* row : std::as_const(self->rows_))
            row->update();
        self->scheduleGlowTick();
    });
}

void VideoQueueView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleGlowTick();
}

void VideoQueueView::hideEvent(QHideEvent* event)
{
    // The pulse pauses off screen.
    ++glowGeneration_;
    QWidget::hideEvent(event);
}

void VideoQueueView::dismissScreen()
{
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (platform::ui::Presenter::isPresented(widget)) {
            platform::ui::Presenter::dismiss(widget, true);
            return;
        }
    }
    window()->close();
}
