#include "platform/ui/PhotoLibraryGrid.h"

#include "platform/files/Folders.h"
#include "platform/photos/ImageDecoding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

namespace {
constexpr int tileSpacing = 4;
}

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
    column->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    grid_ = new QGridLayout(content_);
    grid_->setContentsMargins(tileSpacing, tileSpacing, tileSpacing, tileSpacing);
    grid_->setSpacing(tileSpacing);
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll_->setWidget(content_);
    column->addWidget(scroll_, 1);

    empty_ = new QLabel(QStringLiteral("No Photos"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: gray; font-size: 18px;"));
    column->addWidget(empty_, 1);

    connect(cancel_, &QPushButton::clicked, this, [this] { emit finished(std::nullopt); });
    reload();
}

QString PhotoLibraryGrid::pathOf(const PhotoAsset& asset)
{
    // Index entries name plain files inside the library folder.
    const QString name = platform::plainFileName(asset.fileName);
    return name.isEmpty() ? QString() : PhotoLibrary::shared().folder() + QLatin1Char('/') + name;
}

QImage PhotoLibraryGrid::decodePicture(const QString& path)
{
    return readImageFile(path, ImageDecodeLimits::forPhoto(pictureMaximumSide)).image;
}

void PhotoLibraryGrid::reload()
{
    qDeleteAll(tiles_);
    tiles_.clear();
    assets_.clear();
    for (const PhotoAsset& asset : PhotoLibrary::shared().assets())
        if (asset.mediaType == QStringLiteral("image") && !pathOf(asset).isEmpty())
            assets_.append(asset);
    // Newest first: the index lists them in the order they were added, so
    // pictures of the same date keep the later addition first.
    std::reverse(assets_.begin(), assets_.end());
    std::stable_sort(assets_.begin(), assets_.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        return a.creationDate > b.creationDate;
    });

    for (int i = 0; i < assets_.size(); ++i) {
        const QString path = pathOf(assets_[i]);
        auto* tile = new QToolButton(content_);
        tile->setAutoRaise(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFixedSize(thumbnailSide, thumbnailSide);
        tile->setIconSize(QSize(thumbnailSide, thumbnailSide));
        const QImage thumbnail = readImageFile(path, {32, thumbnailSide}).image;
        if (!thumbnail.isNull()) {
            const QImage square = thumbnail.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatioByExpanding,
                                                   Qt::SmoothTransformation);
            tile->setIcon(QPixmap::fromImage(square.copy((square.width() - thumbnailSide) / 2,
                                                         (square.height() - thumbnailSide) / 2, thumbnailSide,
                                                         thumbnailSide)));
        }
        tile->setStyleSheet(QStringLiteral("QToolButton { border: none; background: #1c1c1e; }"));
        connect(tile, &QToolButton::clicked, this, [this, path] { emit finished(path); });
        tiles_.append(tile);
    }
    empty_->setVisible(assets_.isEmpty());
    scroll_->setVisible(!assets_.isEmpty());
    columns_ = 0;
    layoutTiles();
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

void PhotoLibraryGrid::layoutTiles()
{
    const int columns = std::max(1, (scroll_->viewport()->width() - tileSpacing) / (thumbnailSide + tileSpacing));
    if (columns == columns_ && !tiles_.isEmpty() && grid_->count() == tiles_.size())
        return;
    columns_ = columns;
    for (QToolButton* tile : std::as_const(tiles_))
        grid_->removeWidget(tile);
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
}

} // namespace platform::ui
