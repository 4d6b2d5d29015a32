/*
 * Turns failures into the texts shown in the alert. Two inputs lead here: a callable's error,
 * which is either a refused prompt or a service failure, and an HTTP status with its body. Apart
 * from the refusal, each text passes through one helper that cleans the reason and adds the
 * closing advice, so these messages share one form.
 */
#include "ai/image/requests/FailureMessages.h"

#include "platform/net/CallableClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace image_failures {

namespace {

constexpr qsizetype kReasonLimit = 160;

QString serverFailed(const QString& reason)
{
    QString text = QStringLiteral("Unable to process request. The image service failed");
    QString trimmed = reason.simplified();
    // The cut leaves room for the ellipsis: a reason of 200 characters becomes 159 plus one,
    // exactly the limit.
    if (trimmed.size() > kReasonLimit)
        trimmed = trimmed.left(kReasonLimit - 1) + QChar(0x2026);
    // The closing sentence brings its own full stop, so "Quota exceeded." must lose its own or the
    // alert would show two.
    while (trimmed.endsWith(QLatin1Char('.')))
        trimmed.chop(1);
    if (!trimmed.isEmpty())
        text += QStringLiteral(": ") + trimmed;
    return text + QStringLiteral(". Please try again in a minute.");
}

} // namespace

const QString promptRefused = QStringLiteral(
    "Unable to process request. Try removing any specific names from the prompt. Just describe the style.");

QString callableFailure(const platform::CallableError& error)
{
    // Both the status text and the HTTP code must match; an INVALID_ARGUMENT with another code is
    // reported as a service failure.
    if (error.status == QLatin1String("INVALID_ARGUMENT") && error.httpStatus == 400)
        return promptRefused;
    return serverFailed(error.localizedDescription());
}

QString httpFailure(int statusCode, const QByteArray& body)
{
    QString reason;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        // The first key that holds a string wins, even an empty one. A body that is no JSON object
        // leaves the reason empty, so a 503 with an HTML page reads just "error 503".
        for (const char* key : {"detail", "message", "error"}) {
            if (object.value(QLatin1String(key)).isString()) {
                reason = object.value(QLatin1String(key)).toString();
                break;
            }
        }
    }
    const QString status = QStringLiteral("error %1").arg(statusCode);
    return serverFailed(reason.isEmpty() ? status : status + QStringLiteral(", ") + reason);
}

QString unreadableReply() { return serverFailed(QStringLiteral("its answer could not be read")); }

} // namespace image_failures
