/*
 * Builds one grid tile from stacked child labels and fills it in two stages. setAsset keeps the
 * asset and shows the heart at once, then gives a background job the file path; the job reads the
 * bytes, makes the thumbnail and settles the badge, and a second hop to the main thread puts both
 * on screen. The job itself leaves the widget alone. generation_ links the stages: it changes
 * whenever an asset is set or cleared, so a late result can be told apart.
 */
#include "media/photogrid/PDLPhotoPickerCell.h"

#include "media/photogrid/PhotoFileReading.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/SystemSymbol.h"

#include <QLabel>
#include <QPointer>

namespace {

// Hidden explicitly, because Qt shows the other children of a widget together with it.
QLabel* makeTick(QWidget* parent)
{
    auto* tick = new QLabel(parent);
    tick->setPixmap(platform::ui::systemSymbolPixmap(QStringLiteral("checkmark.circle.fill"), 22, QColor(10, 132, 255)));
    tick->setFixedSize(24, 24);
    tick->hide();
    return tick;
}

} // namespace

PDLPhotoPickerCell::PDLPhotoPickerCell(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    // Created first, so that the tick, heart and badge, as later siblings, are stacked above the
    // photo.
    photoImageView = new QLabel(this);
    // The pixmap is stretched to the label whatever its proportions, so a thumbnail needs the
    // shape of the cell to look undistorted.
    photoImageView->setScaledContents(true);
    tickView = makeTick(this);

    favoriteIcon = new QLabel(this);
    favoriteIcon->setObjectName(QStringLiteral("favoriteIcon"));
    favoriteIcon->setPixmap(platform::ui::systemSymbolPixmap(QStringLiteral("heart.fill"), 14, Qt::white));
    favoriteIcon->setFixedSize(16, 16);
    favoriteIcon->hide();

    auto* badge = new QLabel(QStringLiteral("DEPTH"), this);
    badge->setObjectName(QStringLiteral("depthLabel"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 150); border-radius: 3px;"
                                        " font-size: 9px; font-weight: 600; padding: 1px 4px; }"));
    badge->adjustSize();
    depthLabel = badge;
    depthLabel->hide();
}

void PDLPhotoPickerCell::resizeEvent(QResizeEvent*)
{
    photoImageView->setGeometry(rect());
    tickView->move(width() - tickView->width() - 4, 4);
    favoriteIcon->move(5, height() - favoriteIcon->height() - 4);
    depthLabel->move(width() - depthLabel->width() - 4, height() - depthLabel->height() - 4);
}

void PDLPhotoPickerCell::showTick() { tickView->show(); }

void PDLPhotoPickerCell::hideTick() { tickView->hide(); }

void PDLPhotoPickerCell::setImage(const QImage& image)
{
    image_ = image;
    photoImageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// setAsset leaves the former picture and badge up until its read is done, so call this first when
// a cell changes photo. The tick, the asset and the generation stay as they are.
void PDLPhotoPickerCell::prepareForReuse()
{
    favoriteIcon->hide();
    depthLabel->hide();
    setImage(QImage());
}

void PDLPhotoPickerCell::clearAsset()
{
    asset_.reset();
    ++generation_;
}

void PDLPhotoPickerCell::setAsset(const std::optional<platform::PhotoAsset>& asset, QSize thumbnailSize)
{
    if (!asset)
        return;
    asset_ = asset;
    // Each job carries the number it was started with. If a job started as 5 ends after another
    // setAsset made it 6, the comparison below fails and its picture is dropped.
    const quint64 generation = ++generation_;
    favoriteIcon->setVisible(asset->favorite);

    const QString path = platform::PhotoLibrary::shared().filePath(*asset);
    const platform::PhotoAssetKind kind = asset->kind;
    // The cell may be destroyed while the job runs; the pointer then turns null and is checked on
    // the main thread.
    QPointer<PDLPhotoPickerCell> self(this);
    platform::Dispatch::global([self, generation, path, kind, thumbnailSize] {
        const QByteArray data = photo_grid::readPhotoFile(path).value_or(QByteArray());
        const QImage picture = photo_grid::thumbnail(data, thumbnailSize);
        // The index answers for the pictures it knows; the others are asked.
        bool badge = kind == platform::PhotoAssetKind::depthEffect;
        if (kind == platform::PhotoAssetKind::unknown && !data.isEmpty())
            badge = photo_grid::carriesAuxiliaryPicture(data);
        platform::Dispatch::main([self, generation, picture, badge] {
            if (!self || self->generation_ != generation)
                return;
            self->setImage(picture);
            self->depthLabel->setVisible(badge);
        });
    });
}

PDLCameraCell::PDLCameraCell(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    photoImageView = new QLabel(this);
    photoImageView->setAlignment(Qt::AlignCenter);
    photoImageView->setPixmap(platform::ui::systemSymbolPixmap(QStringLiteral("photo"), 32, Qt::white));
    tickView = makeTick(this);
}

void PDLCameraCell::showTick() { tickView->show(); }

void PDLCameraCell::hideTick() { tickView->hide(); }
