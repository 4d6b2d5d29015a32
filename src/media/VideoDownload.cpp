/*
 * Turns a video URL into bytes that have passed a series of checks, or into a reason why they did
 * not. downloadVideo reads the size cap from the settings, starts the request and hands the
 * finished response to checkVideoDownload, which tests the client's error, the status, the size,
 * the content type and the first box, in that order, and stops at the first failure. Bytes are
 * copied into the result only once these tests have passed, so a rejected download carries a
 * reason and no data.
 */
#include "media/VideoDownload.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QtEndian>

#include <algorithm>

namespace media {

namespace {

// Does no bounds check of its own: the caller must know that four bytes exist from `at` on.
quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// Works on its own copy of the header value, so case, padding and parameters don't matter:
// "Text/HTML; charset=utf-8" is compared as "text/html". An empty type is not textual and passes,
// leaving the decision to the box check.
bool isTextualType(QByteArray type)
{
    type = type.trimmed().toLower();
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type = type.left(semicolon).trimmed();
    return type.startsWith("text/") || type.contains("html") || type.contains("json");
}

VideoDownloadResult notAccepted(VideoDownloadOutcome outcome, int status, QString reason)
{
    VideoDownloadResult result;
    result.outcome = outcome;
    result.httpStatus = status;
    result.reason = std::move(reason);
    return result;
}

} // namespace

qint64 videoDownloadMaxBytes()
{
    bool ok = false;
    const qint64 configured = platform::Services::current()
                                  .settings()
                                  .value(QString::fromLatin1(videoDownloadMaxBytesSetting))
                                  .trimmed()
                                  .toLongLong(&ok);
    // Unset or non-numeric text fails the conversion and falls back to the default, as do zero and
    // negative numbers.
    return ok && configured > 0 ? configured : defaultVideoDownloadMaxBytes;
}

bool startsWithIsoMediaBox(const QByteArray& bytes)
{
    // A box header takes at least eight bytes: a big-endian size, then the four-character type.
    if (bytes.size() < 8)
        return false;
    static const QByteArray types[] = {"ftyp", "styp", "moov", "mdat", "free", "skip", "wide", "pnot", "uuid"};
    const QByteArray type = bytes.mid(4, 4);
    if (std::find(std::begin(types), std::end(types), type) == std::end(types))
        return false;
    const quint64 size = bigEndian32(bytes, 0);
    if (size == 0)  // the box runs to the end of the file
        return true;
    if (size == 1) {  // a 64-bit size follows the type
        if (bytes.size() < 16)
            return false;
        // The two halves join into one size, so a high word of 0 and a low word of 32 give 32.
        // This header is itself 16 bytes long, hence the lower limit.
        const quint64 large = (quint64(bigEndian32(bytes, 8)) << 32) | bigEndian32(bytes, 12);
        return large >= 16 && large <= quint64(bytes.size());
    }
    // Sizes 2 to 7 could not even cover the header. In a body of 1000 bytes a first box of 24
    // passes, while one claiming 2000 fails, which is how a body cut off inside its first box is
    // caught. Later boxes are not looked at.
    return size >= 8 && size <= quint64(bytes.size());
}

VideoDownloadResult checkVideoDownload(const platform::HttpResponse& response, qint64 maxBytes)
{
    using platform::HttpErrorKind;
    const int status = response.statusCode;
    switch (response.error) {
    // No client error is not yet acceptance; the checks below the switch still apply.
    case HttpErrorKind::none:
        break;
    case HttpErrorKind::httpStatus:
        return notAccepted(VideoDownloadOutcome::refused, status, QStringLiteral("status %1").arg(status));
    case HttpErrorKind::tooLarge:
        return notAccepted(VideoDownloadOutcome::refused, status,
                           QStringLiteral("larger than %1 bytes").arg(maxBytes));
    case HttpErrorKind::badContent:
        return notAccepted(VideoDownloadOutcome::refused, status, QStringLiteral("damaged body"));
    default:
        return notAccepted(VideoDownloadOutcome::noData, status,
                           response.errorText.isEmpty() ? QStringLiteral("no data") : response.errorText);
    }
    if (status < 200 || status > 299)
        return notAccepted(VideoDownloadOutcome::refused, status, QStringLiteral("status %1").arg(status));
    if (response.body.isEmpty())
        return notAccepted(VideoDownloadOutcome::noData, status, QStringLiteral("empty body"));
    // Repeats the cap for callers that pass in a response fetched without it.
    if (response.body.size() > maxBytes)
        return notAccepted(VideoDownloadOutcome::refused, status,
                           QStringLiteral("larger than %1 bytes").arg(maxBytes));
    const QByteArray type = response.header("Content-Type");
    // The quoted type is cut to 100 bytes, so a server can't fill the log through its header.
    if (isTextualType(type))
        return notAccepted(VideoDownloadOutcome::refused, status,
                           QStringLiteral("content type %1").arg(QString::fromLatin1(type.left(100))));
    if (!startsWithIsoMediaBox(response.body))
        return notAccepted(VideoDownloadOutcome::refused, status, QStringLiteral("not an MP4 or QuickTime file"));
    VideoDownloadResult result;
    result.outcome = VideoDownloadOutcome::accepted;
    result.httpStatus = status;
    result.data = response.body;
    return result;
}

platform::HttpClient::Handle downloadVideo(const QUrl& url, std::function<void(const VideoDownloadResult&)> completion)
{
    // Read once and captured, so that the transfer limit, the check and the message agree even if
    // the setting changes during the download.
    const qint64 cap = videoDownloadMaxBytes();
    return platform::Services::current().http().download(
        url, cap, [cap, completion = std::move(completion)](const platform::HttpResponse& response) {
            if (completion)
                completion(checkVideoDownload(response, cap));
        });
}

} // namespace media
