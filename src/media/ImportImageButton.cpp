/*
 * Shows one picture in a well and takes it from the picker, from a drop or from the parent. A
 * click leads through openPicker() to importPhoto(), a drop through imageFromDrop(), and both end
 * in setImportedImage(), the one place that stores the picture, repaints and emits the signal.
 * Dropped data is decoded under the limits of the photo picker and yields a null image on failure,
 * which leaves the current picture in place.
 */
#include "media/ImportImageButton.h"

#include "common/ImageHelpers.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace {

// The margin counts twice in the widget's height and is taken off again in paintEvent(), so an
// image height of 200 gives a widget 232 high with a well of exactly 200.
constexpr int standardSpacing = 16;
constexpr double emptyCornerRadius = 20;
constexpr double imageCornerRadius = 12;
constexpr double maximumShownHeight = 300;

const platform::ImageDecodeLimits& decodeLimits()
{
    static const platform::ImageDecodeLimits limits{platform::ui::PhotoPickerResult::allocationLimitMB,
                                                    platform::ui::PhotoPickerResult::maximumSide};
    return limits;
}

// A null image is the only sign of failure, and callers test for it.
QImage broughtIn(const QByteArray& bytes)
{
    const platform::DecodedImage decoded = platform::decodeImageData(bytes, decodeLimits());
    return decoded.ok() ? scaledDown(decoded.image, ImportImageButton::maximumSide) : QImage();
}

// The bytes of a local file, when it is a readable regular file of sensible size.
QByteArray fileBytes(const QString& path)
{
    const QFileInfo info(path);
    // Directories and devices are refused before anything is opened, and the size is checked
    // without reading the file. The read below is capped as well, since a file can grow after this
    // check.
    if (!info.isFile() || !info.isReadable() || info.size() > platform::ui::PhotoPickerResult::maximumDataSize)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(platform::ui::PhotoPickerResult::maximumDataSize) : QByteArray();
}

} // namespace

ImportImageButton::ImportImageButton(QString imageName, double imageHeight, QWidget* parent)
    : QWidget(parent), imageName_(std::move(imageName)), imageHeight_(imageHeight)
{
    setObjectName(QStringLiteral("ImportImageButton"));
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(imageHeight_) + 2 * standardSpacing);
}

QSize ImportImageButton::sizeHint() const { return {300, int(imageHeight_) + 2 * standardSpacing}; }

// The comparison ends binding loops: a parent that answers the signal by setting the same picture
// stops here. A null image is accepted and empties the well. The picture is stored before the
// signal goes out, so a slot that reads importedImage() sees the new one.
void ImportImageButton::setImportedImage(const QImage& image)
{
    if (image == importedImage_)
        return;
    importedImage_ = image;
    update();
    emit importedImageChanged(importedImage_);
}

void ImportImageButton::openPicker()
{
    // `picker_` turns null by itself when the picker is destroyed. One that still exists but is no
    // longer presented does not block a new one.
    if (picker_ && platform::ui::Presenter::isPresented(picker_))
        return;
    auto* picker = new KestrunePicker;
    // The picker keeps a plain pointer, but it also watches a delegate that is a QObject, as this
    // well is. A well destroyed while a Photos pick loads is therefore not called.
    picker->photoDelegate = this;
    picker_ = picker;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    platform::ui::Presenter::present(picker, this, options);
}

// Unlike setImportedImage(), a null picture is ignored here, so a failed import cannot clear the
// well.
void ImportImageButton::importPhoto(const QImage& image)
{
    const QImage scaled = scaledDown(image, maximumSide);
    if (!scaled.isNull())
        setImportedImage(scaled);
}

QImage ImportImageButton::imageFromDrop(const QMimeData* data)
{
    if (!data)
        return {};
    // The first item only: the first URL, else the first picture format.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // URLs take precedence over picture data. If the first one is not a local file the drop
        // brings nothing, even when later URLs are local or picture data comes with it.
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return {};
        return broughtIn(fileBytes(urls.first().toLocalFile()));
    }
    for (const QString& format : data->formats()) {
        // Only the first picture format is tried; if it does not decode, the others are not
        // consulted.
        if (format.startsWith(QLatin1String("image/")))
            return broughtIn(data->data(format));
    }
    return {};
}

// Acts on release and only inside the widget, so a press can be called off by moving away before
// letting go.
void ImportImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
    QWidget::mouseReleaseEvent(event);
}

// Decides from the offered formats alone, without reading any data. A dragged text file passes
// here because it has a URL, and is turned down in dropEvent() once decoding fails.
void ImportImageButton::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // One copy of the list: begin and end must come from the same list.
    const QStringList formats = data ? data->formats() : QStringList();
    const bool maybePicture =
        data && (data->hasUrls() || std::any_of(formats.cbegin(), formats.cend(), [](const QString& f) {
                     return f.startsWith(QLatin1String("image/"));
                 }));
    if (maybePicture)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImportImageButton::dropEvent(QDropEvent* event)
{
    const QImage image = imageFromDrop(event->mimeData());
    if (image.isNull()) {
        event->ignore();
        return;
    }
    setImportedImage(image);
    event->acceptProposedAction();
}

void ImportImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF well = QRectF(rect()).adjusted(standardSpacing, standardSpacing, -standardSpacing, -standardSpacing);
    const QColor grey(142, 142, 147);
    if (importedImage_.isNull()) {
        painter.setPen(QPen(grey, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(well, emptyCornerRadius, emptyCornerRadius);
        QColor faded = grey;
        faded.setAlphaF(0.6f);
        const QFont font = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 14);
        const int textHeight = QFontMetrics(font).height();
        // Centres symbol, gap and caption as one block of 40 + 4 + text height. With text 20 high
        // the block is 64, so it starts 32 above the middle and the caption begins 44 below that
        // start.
        const double top = well.center().y() - (40 + 4 + textHeight) / 2.0;
        const QImage symbol = platform::ui::systemSymbolImage(QStringLiteral("photo.badge.plus"), 40, faded);
        painter.drawImage(QPointF(well.center().x() - 20, top), symbol);
        painter.setFont(font);
        painter.setPen(faded);
        painter.drawText(QRectF(well.left(), top + 44, well.width(), textHeight), Qt::AlignCenter, imageName_);
        return;
    }
    // The picture fitted to its aspect ratio inside the well, rounded, at most 300 high.
    QSizeF shown = QSizeF(importedImage_.size()).scaled(
        QSizeF(well.width(), std::min(well.height(), maximumShownHeight)), Qt::KeepAspectRatio);
    // Centres the fitted picture. In a widget of 300 by 232 the well is 268 by 200, so a picture
    // of 1024 by 512 is shown at 268 by 134 with its top at 116 - 67 = 49. Small pictures are
    // enlarged to fit in the same way.
    const QRectF target(well.center().x() - shown.width() / 2, well.center().y() - shown.height() / 2, shown.width(),
                        shown.height());
    QPainterPath clip;
    // The clip follows the picture's rectangle and not the well's, so the picture's own corners
    // are rounded even where it leaves part of the well free.
    clip.addRoundedRect(target, imageCornerRadius, imageCornerRadius);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, importedImage_);
}
