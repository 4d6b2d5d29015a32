/*
 * Shows the photo library's pictures or videos as square tiles and turns clicks into picker
 * results. reload() rebuilds assets_ and tiles_ in step, so one index stands for an asset, its
 * tile and its entry in selection_. Thumbnails are read off the main thread and handed back on it,
 * where a generation number drops answers meant for an earlier rebuild. A tile click under a limit
 * of one, Add and Cancel all end in finishPicking(), which resets the selection and emits the
 * signal. The column count follows the width of the scroll viewport.
 */
#include "platform/ui/PhotoLibraryGrid.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/media/MediaTime.h"
#include "platform/media/VideoReader.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/SystemSymbol.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {
constexpr int tileSpacing = 4;

// A reduced first frame of a video, or null.
QImage videoThumbnail(const QString& path)
{
    media::VideoReader reader;
    if (!reader.open(path))
        return {};
    const std::optional<QImage> frame = reader.frameAt(media::MediaTime());
    if (!frame)
        return {};
    // Expanding fits the shorter side to 160 and lets the longer one overhang: a 1920 by 1080
    // frame becomes 284 by 160.
    return frame->scaled(PhotoLibraryGrid::thumbnailSide, PhotoLibraryGrid::thumbnailSide,
                         Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// A tile's picture: the thumbnail cut to a centred square. Any thread.
QImage squareThumbnail(const QString& path, bool video)
{
    const QImage thumbnail = video ? videoThumbnail(path)
                                   : readImageFile(path, {32, PhotoLibraryGrid::thumbnailSide}).image;
    if (thumbnail.isNull())
        return {};
    const int side = PhotoLibraryGrid::thumbnailSide;
    // A picture bounded by its longer side is too short on the other, so it is scaled again until
    // both sides cover the square. For example 160 by 120 becomes 213 by 160, and the cut below
    // starts at x = (213 - 160) / 2 = 26.
    const QImage square = thumbnail.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return square.copy((square.width() - side) / 2, (square.height() - side) / 2, side, side);
}

const char* tileStyle(bool selected)
{
    return selected ? "QToolButton { border: 3px solid #0a84ff; background: #1c1c1e; }"
                    : "QToolButton { border: none; background: #1c1c1e; }";
}
} // namespace

PhotoLibraryGrid::PhotoLibraryGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PhotoLibraryGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setFlat(true);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setStyleSheet(QStringLiteral("QPushButton { color: #0a84ff; border: none; font-size: 16px; }"));
    bar->addWidget(cancel_);
    bar->addStretch(1);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setFlat(true);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral("QPushButton { color: #0a84ff; border: none; font-size: 16px; font-weight: 600; }"
                                       "QPushButton:disabled { color: gray; }"));
    add_->setVisible(false);
    add_->setEnabled(false);
    bar->addWidget(add_);
    column->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    grid_ = new QGridLayout(content_);
    grid_->setContentsMargins(tileSpacing, tileSpacing, tileSpacing, tileSpacing);
    grid_->setSpacing(tileSpacing);
    // Keeps a few tiles packed in the top left corner instead of spread over the spare space.
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    // The scroll area and the empty label have the same stretch; reload() shows one and hides the
    // other, so the visible one fills the space below the bar.
    column->addWidget(scroll_, 1);

    empty_ = new QLabel(QStringLiteral("No Photos"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: gray; font-size: 18px;"));
    column->addWidget(empty_, 1);

    connect(cancel_, &QPushButton::clicked, this, [this] { finishPicking({}); });
    connect(add_, &QPushButton::clicked, this, [this] {
        // Built before finishPicking() clears selection_, and in the order the items were clicked.
        QList<PhotoPickerResult> results;
        for (int index : std::as_const(selection_))
            results.append(resultFor(assets_[index]));
        finishPicking(results);
    });
    // Must come last, since it uses the Add button, the scroll area, the grid layout and the empty
    // label made above.
    reload();
}

void PhotoLibraryGrid::setConfiguration(const PhotoPickerConfiguration& configuration)
{
    configuration_ = configuration;
    // A negative limit is kept as 0, which means any number.
    configuration_.selectionLimit = std::max(0, configuration_.selectionLimit);
    reload();
}

PhotoPickerResult PhotoLibraryGrid::resultFor(const PhotoAsset& asset)
{
    // The name the asset came in under, without its extension, is the one it suggests.
    QString suggested = platform::plainFileName(asset.originalFileName);
    // Only the last extension goes, so "a.b.png" gives "a.b". A name without a dot (-1) or with
    // its only dot in front (0) stays whole rather than becoming empty.
    const qsizetype dot = suggested.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        suggested.truncate(dot);
    return PhotoPickerResult::forFile(pathOf(asset), suggested);
}

void PhotoLibraryGrid::finishPicking(const QList<PhotoPickerResult>& results)
{
    // A limited picker never hands over more than it allows.
    QList<PhotoPickerResult> chosen = results;
    if (configuration_.selectionLimit > 0 && chosen.size() > configuration_.selectionLimit)
        chosen.resize(configuration_.selectionLimit);
    // Reset before the signal, so a receiver finds nothing selected and Add disabled. The results
    // travel in a local copy and no member is used after the emit.
    selection_.clear();
    updateSelectionMarks();
    emit finishedPicking(chosen);
}

void PhotoLibraryGrid::tileClicked(int index)
{
    if (configuration_.selectionLimit == 1) {
        finishPicking({resultFor(assets_[index])});
        return;
    }
    // A second click deselects even when the limit is reached, while a click on a further tile is
    // then ignored. An item selected again goes to the end of the order.
    if (selection_.contains(index))
        selection_.removeOne(index);
    else if (configuration_.selectionLimit == 0 || selection_.size() < configuration_.selectionLimit)
        selection_.append(index);
    updateSelectionMarks();
}

void PhotoLibraryGrid::updateSelectionMarks()
{
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setStyleSheet(QString::fromLatin1(tileStyle(selection_.contains(i))));
    add_->setEnabled(!selection_.isEmpty());
}

QString PhotoLibraryGrid::pathOf(const PhotoAsset& asset)
{
    // Index entries name plain files inside the library folder.
    const QString name = platform::plainFileName(asset.fileName);
    // The empty path marks an entry without a usable name; reload() leaves such entries out of the
    // grid.
    return name.isEmpty() ? QString() : PhotoLibrary::shared().folder() + QLatin1Char('/') + name;
}

void PhotoLibraryGrid::reload()
{
    qDeleteAll(tiles_);
    tiles_.clear();
    assets_.clear();
    selection_.clear();
    const bool videos = configuration_.filter == PhotoPickerConfiguration::Filter::videos;
    const QString wanted = videos ? QStringLiteral("video") : QStringLiteral("image");
    for (const PhotoAsset& asset : PhotoLibrary::shared().assets())
        if (asset.mediaType == wanted && !pathOf(asset).isEmpty())
            assets_.append(asset);
    // Newest first: the index lists them in the order they were added, so
    // pictures of the same date keep the later addition first.
    std::reverse(assets_.begin(), assets_.end());
    // The sort has to be stable to keep that reversed order among equal dates: A of day 1, then B
    // and C of day 2, added in that order, come out as C, B, A.
    std::stable_sort(assets_.begin(), assets_.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        return a.creationDate > b.creationDate;
    });

    // The count restarts at zero because answers from an earlier generation return before they
    // decrement it.
    const int generation = ++generation_;
    pendingThumbnails_ = 0;
    QPointer<PhotoLibraryGrid> self(this);
    for (int i = 0; i < assets_.size(); ++i) {
        const QString path = pathOf(assets_[i]);
        auto* tile = new QToolButton(content_);
        tile->setAutoRaise(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFixedSize(thumbnailSide, thumbnailSide);
        tile->setIconSize(QSize(thumbnailSide, thumbnailSide));
        connect(tile, &QToolButton::clicked, this, [this, i] { tileClicked(i); });
        tiles_.append(tile);
        // Read off the main thread, so the grid shows before its pictures do.
        ++pendingThumbnails_;
        // The task works on copies of the path and the kind and reads no member of the grid. The
        // guarded pointer is tested only back on the main thread, as the grid may be gone by then.
        Dispatch::global([self, generation, i, path, videos] {
            const QImage square = squareThumbnail(path, videos);
            Dispatch::main([self, generation, i, square] {
                if (self)
                    self->setThumbnail(generation, i, square);
            });
        });
    }
    add_->setVisible(configuration_.selectionLimit != 1);
    updateSelectionMarks();
    empty_->setVisible(assets_.isEmpty());
    scroll_->setVisible(!assets_.isEmpty());
    // A layout has at least one column, so zero never matches and forces layoutTiles() to place
    // the new tiles.
    columns_ = 0;
    layoutTiles();
}

void PhotoLibraryGrid::setThumbnail(int generation, int index, const QImage& square)
{
    if (generation != generation_ || index < 0 || index >= tiles_.size())
        return;
    // Counted down for failed reads too, so the count still reaches zero. A video without a frame
    // gets the film symbol; a picture that cannot be read leaves its tile blank.
    --pendingThumbnails_;
    if (!square.isNull())
        tiles_[index]->setIcon(QPixmap::fromImage(square));
    else if (configuration_.filter == PhotoPickerConfiguration::Filter::videos)
        tiles_[index]->setIcon(systemSymbol(QStringLiteral("film"), Qt::gray));
}

QToolButton* PhotoLibraryGrid::tileButton(int index) const
{
    return index >= 0 && index < tiles_.size() ? tiles_[index] : nullptr;
}

void PhotoLibraryGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

bool PhotoLibraryGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport takes its width after the grid's own resize when the grid
    // is first shown, so the columns follow the viewport itself.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void PhotoLibraryGrid::layoutTiles()
{
    // Each column takes 160 + 4 pixels after the left margin of 4: a width of 800 gives 796 / 164
    // = 4 columns. The minimum of one keeps the division by columns below valid in a very narrow
    // viewport.
    const int columns = std::max(1, (scroll_->viewport()->width() - tileSpacing) / (thumbnailSide + tileSpacing));
    // Most resizes leave the column count alone and need no work. Comparing the item count as well
    // catches tiles that are not in the layout yet.
    if (columns == columns_ && !tiles_.isEmpty() && grid_->count() == tiles_.size())
        return;
    columns_ = columns;
    for (QToolButton* tile : std::as_const(tiles_))
        grid_->removeWidget(tile);
    // Fills row by row: with 4 columns, tile 5 goes to row 1, column 1.
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
}

} // namespace platform::ui
