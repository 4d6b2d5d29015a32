/*
 * Carries one video through a chain of asynchronous steps: encode and send, read the reply,
 * download, write to disk, then hand over to the photo library. Control runs from `start` through
 * `handleReply` and `store` to `complete`, and each ending goes through `end`, which decides
 * whether the screen hears of it. The callbacks hold a shared pointer to the request, which keeps
 * it alive between steps. Cancelling only sets a flag that later steps check, so the flags stay on
 * the main thread and only the file write runs elsewhere.
 */
#include "ai/screens/KestruneAudioRequest.h"

#include "media/VideoDownload.h"
#include "media/VideoSaving.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "settings/KestruneAnalytics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

std::shared_ptr<KestruneAudioRequest> KestruneAudioRequest::make(Handlers handlers)
{
    // The constructor is private, so `std::make_shared` cannot reach it. The object must be owned
    // by a shared pointer before `start`, because `shared_from_this` throws otherwise.
    return std::shared_ptr<KestruneAudioRequest>(new KestruneAudioRequest(std::move(handlers)));
}

KestruneAudioRequest::KestruneAudioRequest(Handlers handlers) : handlers_(std::move(handlers)) {}

qint64 KestruneAudioRequest::maxVideoBytes()
{
    bool ok = false;
    const qint64 configured = platform::Services::current()
                                  .settings()
                                  .value(QString::fromLatin1(maxVideoBytesSetting))
                                  .trimmed()
                                  .toLongLong(&ok);
    // An empty or non-numeric setting leaves `ok` false, and "0" or "-5" parse but fail the sign
    // test; all of them give the default of 209715200 bytes.
    return ok && configured > 0 ? configured : defaultMaxVideoBytes;
}

QString KestruneAudioRequest::videoDataUrl(const QByteArray& bytes, const QString& extension)
{
    // Base64 turns 3 bytes into 4 characters, and a `QString` holds each in 2 bytes, so the text
    // takes about 2.7 times the video's size in memory.
    return QStringLiteral("data:video/") + extension + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

std::optional<QJsonObject> KestruneAudioRequest::requestData(const QString& path, const QString& prompt,
                                                             qint64 maxBytes, Outcome* failure)
{
    auto fail = [failure](Outcome outcome, const QString& why) -> std::optional<QJsonObject> {
        platform::debugLog(QStringLiteral("Error converting video to Base64: ") + why);
        platform::debugLog(QStringLiteral("Failed to encode video"));
        if (failure)
            *failure = outcome;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(Outcome::unreadable, QStringLiteral("no such file"));
    // Measured before opening, so an oversized file is turned down without being read. A file of
    // exactly `maxBytes` passes.
    if (info.size() > maxBytes)
        return fail(Outcome::tooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Outcome::unreadable, file.errorString());
    // The file may have grown since it was measured: never read past the cap.
    const QByteArray bytes = platform::readUpTo(file, maxBytes);
    if (file.error() != QFileDevice::NoError)
        return fail(Outcome::unreadable, file.errorString());
    if (bytes.size() > maxBytes)
        return fail(Outcome::tooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return QJsonObject{
        {QStringLiteral("video"), videoDataUrl(bytes, info.suffix())},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("duration"), double(duration)},
    };
}

std::optional<QUrl> KestruneAudioRequest::outputUrl(const QJsonValue& result)
{
    // `toObject` on a value of another type gives an empty object, so a missing or mistyped level
    // ends in the `nullopt` below instead of needing a check at each step.
    const QJsonValue response = result.toObject().value(QStringLiteral("response"));
    const QJsonValue output = response.toObject().value(QStringLiteral("output"));
    if (!response.isObject() || !output.isString())
        return std::nullopt;
    const QString text = output.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

QString KestruneAudioRequest::resultPath(const QUrl& output, const QString& temporaryFolder)
{
    const QDir folder(temporaryFolder);
    // The server names the file; only a name that stays one plain component
    // (no separator, no "." or "..") may choose where it is written.
    const QString path = output.path(QUrl::FullyEncoded);
    // The path is split while still encoded and decoded afterwards, so an encoded slash cannot
    // shift the split: "/out/a%2Fb.mp4" yields "a/b.mp4", which is no plain name and gets a UUID
    // instead. A path ending in "/" yields an empty name and also gets a UUID.
    const QString name =
        QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (!name.isEmpty() && platform::plainFileName(name) == name)
        return folder.filePath(name);
    return folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mp4"));
}

void KestruneAudioRequest::start(const QString& videoPath, const QString& prompt)
{
    running_ = true;
    Outcome failure = Outcome::unreadable;
    // The file is read and encoded right here, on the calling thread, before `start` returns.
    const std::optional<QJsonObject> data = requestData(videoPath, prompt, maxVideoBytes(), &failure);
    std::shared_ptr<KestruneAudioRequest> self = shared_from_this();
    if (!data) {
        // Posted rather than called directly, so the caller can finish storing the request before
        // `ended` arrives. A cancel made in between still silences it.
        platform::Dispatch::main([self, failure] {
            Result result;
            result.outcome = failure;
            self->end(result);
        });
        return;
    }
    platform::Services::current().callables().call(
        QString::fromLatin1(callableName), *data,
        [self](const platform::CallableResult& reply) { self->handleReply(reply); });
}

// Neither the call nor a download is aborted; `isRunning` stays true until the outstanding step
// comes back and reaches `end`.
void KestruneAudioRequest::cancel() { cancelled_ = true; }

void KestruneAudioRequest::end(const Result& result)
{
    // The first ending wins; a later one finds `running_` false and is dropped.
    if (!running_)
        return;
    running_ = false;
    // `running_` is already cleared here, so a cancelled request counts as finished even though
    // nothing is reported.
    if (cancelled_ && result.outcome != Outcome::failed)
        return;
    Result reported = result;
    reported.cancelled = cancelled_;
    if (handlers_.ended)
        handlers_.ended(reported);
}

void KestruneAudioRequest::handleReply(const platform::CallableResult& reply)
{
    // Checked before the cancel flag, because a failure of the callable is reported even after a
    // cancel.
    if (!reply.ok()) {
        platform::debugLog(QStringLiteral("error ") + reply.error->localizedDescription());
        Result result;
        result.outcome = Outcome::failed;
        result.error = reply.error;
        end(result);
        return;
    }
    // A reply without a dictionary ends like one without an address: the
    // busy state must not wait for an answer that has already come.
    const std::optional<QUrl> url = outputUrl(reply.data);
    if (!url) {
        platform::debugLog(QStringLiteral("Could not get the output url."));
        end(Result{Outcome::noOutput, {}, {}, false});
        return;
    }
    // The outcome passed here is never seen: `end` drops anything but `failed` once cancelled. The
    // call is still needed to clear `running_`.
    if (cancelled_) {
        end(Result{Outcome::noOutput, {}, {}, false});
        return;
    }
    const QString destination = resultPath(*url, platform::Services::current().folders().temporary());
    std::shared_ptr<KestruneAudioRequest> self = shared_from_this();
    media::downloadVideo(*url, [self, destination](const media::VideoDownloadResult& download) {
        if (!download.accepted()) {
            platform::debugLog(QStringLiteral("Download error: ") + download.reason);
            self->end(Result{Outcome::downloadFailed, {}, {}, false});
            return;
        }
        // The cancel flag may have changed during the download, so `store` checks it again before
        // writing.
        self->store(download.data, destination);
    });
}

void KestruneAudioRequest::store(const QByteArray& data, const QString& path)
{
    if (cancelled_) {
        // The user no longer waits for it; nothing of it is kept.
        end(Result{Outcome::stored, {}, {}, false});
        return;
    }
    std::shared_ptr<KestruneAudioRequest> self = shared_from_this();
    platform::Dispatch::global([self, data, path] {
        QString error;
        // Written through a temporary file and a rename, so a file of that
        // name is replaced whole or left as it was.
        const bool written = platform::writeFileAtomically(path, data, &error);
        // Back to the main queue before touching the request, since `cancelled_`, `running_` and
        // the handlers are used without a lock.
        platform::Dispatch::main([self, path, written, error] {
            if (!written) {
                platform::debugLog(QStringLiteral("Error saving video to temp directory: ") + error);
                self->end(Result{Outcome::storeFailed, {}, {}, false});
                return;
            }
            platform::debugLog(QStringLiteral("Video saved to temp: ") + path);
            self->complete(path);
        });
    });
}

void KestruneAudioRequest::complete(const QString& path)
{
    if (cancelled_) {
        // The file stays in the temporary folder; nothing is counted or saved.
        end(Result{Outcome::stored, {}, {}, false});
        return;
    }
    const QUrl fileURL = QUrl::fromLocalFile(path);
    KestruneAnalytics::shared().trackUpscale();
    // Reported before the library save, so the screen can use the file without waiting for the
    // library. From here `running_` is false, and a cancel no longer stops the save or the `saved`
    // handler.
    end(Result{Outcome::stored, fileURL, {}, false});
    std::shared_ptr<KestruneAudioRequest> self = shared_from_this();
    media::saveVideoToPhotoLibrary(fileURL, [self, fileURL](const std::optional<QString>& error) {
        if (error)
            platform::debugLog(*error);
        else
            platform::debugLog(QStringLiteral("Create audio from video Complete!"));
        // Called on failure too, with the file's address, because the copy in the temporary folder
        // does not depend on the library's answer.
        if (self->handlers_.saved)
            self->handlers_.saved(fileURL, error);
    });
}
