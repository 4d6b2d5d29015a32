// One sound-effects request of the sound screen: the whole video file goes
// as a data URL, with the prompt and a fixed duration of 8 seconds, to the
// "create_audio" callable; the reply's "response"."output" names a video
// with the generated sound, which is downloaded (with the checks every video
// download gets), written into the temporary folder, counted by analytics
// and added to the photo library.
//
// The request lives in its own shared object: every outstanding step keeps
// it alive, so a screen that closes while it runs may simply let go of it
// and the result still reaches the temporary folder and the library. The
// screen hears from it only through its handlers, which it fills with weak
// references to itself.
//
// Endings, each reported once through `ended`:
// - `stored`: the result file is in place (analytics sent); the library save
//   follows and `saved` reports its answer;
// - `unreadable` / `tooLarge`: the video was not sent (a read failure, or a
//   file above the cap: the setting "sound_video_max_bytes", 200 MB when
//   unset or not a positive number);
// - `failed`: the callable failed (its time-out included);
// - `noOutput`: the reply holds no usable address;
// - `downloadFailed`: nothing usable came back (refused URL, transport
//   failure, an answer that is no video, or one above the download cap);
// - `storeFailed`: the downloaded video could not be written.
// After `cancel` nothing more is stored, counted, saved or reported, except
// a failure of the callable, which is still reported (with `cancelled` set)
// so the screen can tell the user the service failed. Main thread only.
#pragma once

#include "platform/net/CallableClient.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class KestruneAudioRequest : public std::enable_shared_from_this<KestruneAudioRequest> {
public:
    static constexpr const char* callableName = "create_audio";
    static constexpr float duration = 8.0f;
    static constexpr qint64 defaultMaxVideoBytes = 200LL * 1024 * 1024;
    static constexpr const char* maxVideoBytesSetting = "sound_video_max_bytes";

    enum class Outcome { stored, unreadable, tooLarge, failed, noOutput, downloadFailed, storeFailed };

    struct Result {
        Outcome outcome = Outcome::failed;
        // The result file in the temporary folder (`stored` only).
        QUrl fileURL;
        // The callable's failure (`failed` only).
        std::optional<platform::CallableError> error;
        // The request had been cancelled when this arrived.
        bool cancelled = false;
    };

    struct Handlers {
        std::function<void(const Result& result)> ended;
        // The library's answer for a stored result: none when it was saved,
        // else the library's text (refused access included).
        std::function<void(const QUrl& fileURL, const std::optional<QString>& error)> saved;
    };

    static std::shared_ptr<KestruneAudioRequest> make(Handlers handlers);

    // The cap in force for a video sent (bytes).
    static qint64 maxVideoBytes();
    // "data:video/" + `extension` as it stands + ";base64," + the Base64 of `bytes`.
    static QString videoDataUrl(const QByteArray& bytes, const QString& extension);
    // The callable's dictionary for the video file at `path`, or the reason
    // it cannot be sent (`unreadable` or `tooLarge` in `failure`).
    static std::optional<QJsonObject> requestData(const QString& path, const QString& prompt, qint64 maxBytes,
                                                  Outcome* failure = nullptr);
    // The address in a reply's "result", or none.
    static std::optional<QUrl> outputUrl(const QJsonValue& result);
    // Where the result of `output` is stored: the temporary folder plus the
    // URL's last path component when that is one plain file name, else plus
    // a new upper-case UUID and ".mp4".
    static QString resultPath(const QUrl& output, const QString& temporaryFolder);

    // Reads and sends the video at `videoPath`. The handlers run later, on
    // the main queue, never inside this call.
    void start(const QString& videoPath, const QString& prompt);
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isRunning() const { return running_; }

private:
    explicit KestruneAudioRequest(Handlers handlers);
    void end(const Result& result);
    void handleReply(const platform::CallableResult& reply);
    void store(const QByteArray& data, const QString& path);
    void complete(const QString& path);

    Handlers handlers_;
    bool cancelled_ = false;
    bool running_ = false;
};
