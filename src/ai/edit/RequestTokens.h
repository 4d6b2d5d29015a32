// The one-request-at-a-time rule of the edit screens' requests. Each run
// gets a new token and becomes `current`; every later stage of a run (reply,
// download, decode) holds a weak reference to the state and its own token,
// and goes on only while that token is still current. Cancelling or starting
// a new run makes every stage of the old one a no-op, and a completion runs
// at most once.
#pragma once

#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QBuffer>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <memory>
#include <utility>

template <typename Result>
struct RequestTokenState {
    quint64 current = 0; // 0: none running
    quint64 issued = 0;
    std::function<void(const Result&)> completion;
};

namespace request_tokens {

template <typename State>
bool isCurrent(const std::weak_ptr<State>& weak, quint64 token)
{
    const std::shared_ptr<State> state = weak.lock();
    return state && state->current == token;
}

// Ends run `token` with `result`, unless it was superseded or cancelled.
template <typename State, typename Result>
void finish(const std::weak_ptr<State>& weak, quint64 token, const Result& result)
{
    const std::shared_ptr<State> state = weak.lock();
    if (!state || state->current != token)
        return;
    state->current = 0;
    const auto completion = std::move(state->completion);
    state->completion = {};
    if (completion)
        completion(result);
}

// The first checks of a callable's reply for run `token`: a reply of a
// superseded or cancelled run is dropped, and a failed call ends the run as
// `failed` with the call's error. Returns true when the reply was dealt with
// here; `what` names the request in the log.
template <typename Request, typename State>
bool endedByReply(const std::weak_ptr<State>& weak, quint64 token, const platform::CallableResult& reply,
                  const QString& what)
{
    if (!isCurrent(weak, token)) {
        platform::debugLog(what + QStringLiteral(" reply of a cancelled or older request dropped"));
        return true;
    }
    if (reply.ok())
        return false;
    platform::debugLog(what + QStringLiteral(" error: ") + reply.error->localizedDescription());
    typename Request::Result failed;
    failed.outcome = Request::Outcome::failed;
    failed.error = reply.error;
    finish(weak, token, failed);
    return true;
}

} // namespace request_tokens

// `image` encoded as `format` behind `prefix` ("data:image/…;base64,"); none
// for a null image or one the encoder refuses.
inline std::optional<QString> imageDataUrl(const QImage& image, const char* format, const char* prefix,
                                           int quality = -1)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality) || bytes.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(prefix) + QString::fromLatin1(bytes.toBase64());
}
