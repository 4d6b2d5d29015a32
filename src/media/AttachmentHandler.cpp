#include "media/AttachmentHandler.h"

#include "media/DocumentPickerViewController.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/media/MediaTime.h"
#include "platform/media/VideoReader.h"
#include "platform/media/VideoWriter.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QString sizeInMebibytes(const QString& path)
{
    return QString::number(QFileInfo(path).size() / (1024 * 1024)) + QStringLiteral(" mb");
}

// Frame rate used when a stream states none, and the highest kept.
constexpr int fallbackFrameRate = 30;
constexpr int highestFrameRate = 60;

} // namespace

AttachmentHandler::AttachmentHandler(QObject* parent) : QObject(parent) {}

QSize AttachmentHandler::compressedSize(QSize size)
{
    if (size.isEmpty())
        return {};
    const double scale = std::min({1.0, double(compressedWidth) / size.width(), double(compressedHeight) / size.height()});
    auto even = [](double side) { return std::max(2, int(std::lround(side / 2.0)) * 2); };
    return {even(size.width() * scale), even(size.height() * scale)};
}

bool AttachmentHandler::compressVideo(const QString& source, const QString& destination, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    platform::media::VideoReader reader;
    if (!reader.open(source))
        return fail(reader.errorString());
    const QSize size = compressedSize(reader.frameSize());
    if (size.isEmpty())
        return fail(QStringLiteral("the video has no picture"));
    const double stated = reader.nominalFrameRate();
    const int frameRate = stated > 0 ? std::clamp(int(std::lround(stated)), 1, highestFrameRate) : fallbackFrameRate;
    const double duration = reader.duration().seconds();
    // At least one frame, then one per frame interval through the duration.
    const qint64 frames = std::max<qint64>(1, qint64(std::floor(duration * frameRate + 1e-6)));

    platform::media::VideoWriter writer;
    if (!writer.open(destination, size.width(), size.height(), frameRate, "mov"))
        return fail(writer.errorString());
    for (qint64 i = 0; i < frames; ++i) {
        QString why;
        const std::optional<QImage> frame =
            reader.frameAt(platform::media::MediaTime::fromSeconds(double(i) / frameRate), &why);
        if (!frame) {
            writer.cancel();
            return fail(why);
        }
        const QImage scaled = frame->size() == size
                                  ? *frame
                                  : frame->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!writer.append(scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied), i)) {
            const QString why2 = writer.errorString();
            writer.cancel();
            return fail(why2);
        }
    }
    if (!writer.finish())
        return fail(writer.errorString());
    return true;
}

void AttachmentHandler::presentPhotoPicker(const platform::ui::PhotoPickerConfiguration& configuration)
{
    if (!currentVC)
        return;
    auto* grid = new platform::ui::PhotoLibraryGrid;
    grid->setConfiguration(configuration);
    connect(grid, &platform::ui::PhotoLibraryGrid::finishedPicking, this,
            [this](const QList<platform::ui::PhotoPickerResult>& results) {
                if (results.isEmpty()) {
                    pickerCancelled();
                    return;
                }
                const platform::ui::PhotoPickerResult& item = results.first();
                PickedMedia info;
                const QStringList& types = item.registeredTypeIdentifiers();
                const bool movie = !types.isEmpty() && (types.first() == QLatin1String("public.mpeg-4") ||
                                                        types.first() == QLatin1String("com.apple.quicktime-movie") ||
                                                        types.first() == QLatin1String("public.mpeg"));
                if (movie)
                    info.mediaURL = item.loadFileRepresentation().value_or(QString());
                else
                    info.originalImage = item.loadImage();
                imagePickerFinished(info);
            });
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    platform::ui::Presenter::present(grid, currentVC, options);
}

void AttachmentHandler::presentDocumentPicker(const QStringList& typeIdentifiers)
{
    if (!currentVC)
        return;
    QPointer<AttachmentHandler> self(this);
    auto* picker = new DocumentPickerViewController(
        typeIdentifiers,
        [self](const QString& file) {
            if (self)
                self->documentPicked(file);
        },
        [self] {
            if (self)
                self->pickerCancelled();
        },
        this);
    picker->present(currentVC, true);
}

void AttachmentHandler::imagePickerFinished(const PickedMedia& info)
{
    if (!info.originalImage.isNull()) {
        if (imagePickedBlock)
            imagePickedBlock(info.originalImage);
    } else {
        platform::debugLog(QStringLiteral("Something went wrong in  image"));
    }
    if (!info.mediaURL.isEmpty()) {
        platform::debugLog(QStringLiteral("File size before compression: ") + sizeInMebibytes(info.mediaURL));
        const QString source = info.mediaURL;
        const QString destination = QDir(platform::Services::current().folders().temporary())
                                        .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                                  QStringLiteral(".MOV"));
        QPointer<AttachmentHandler> self(this);
        platform::Dispatch::global([self, source, destination] {
            QDir().mkpath(QFileInfo(destination).absolutePath());
            QString error;
            if (!compressVideo(source, destination, &error)) {
                platform::debugLog(QStringLiteral("Compression failed: ") + error);
                return;
            }
            platform::debugLog(QStringLiteral("File size after compression: ") + sizeInMebibytes(destination));
            platform::Dispatch::main([self, destination] {
                if (self && self->videoPickedBlock)
                    self->videoPickedBlock(destination);
            });
        });
    } else {
        platform::debugLog(QStringLiteral("Something went wrong in  video"));
    }
    dismissPresented();
}

void AttachmentHandler::documentPicked(const QString& file)
{
    if (filePickedBlock)
        filePickedBlock(file);
}

void AttachmentHandler::pickerCancelled() { dismissPresented(); }

void AttachmentHandler::dismissPresented()
{
    // The picker the current screen presents; the current screen may be a
    // presented screen itself and stays.
    if (!currentVC)
        return;
    if (QWidget* picker = platform::ui::Presenter::presentedScreen(currentVC))
        platform::ui::Presenter::dismiss(picker, true);
}
