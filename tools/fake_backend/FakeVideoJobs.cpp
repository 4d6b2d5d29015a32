/*
 * Answers the video and sound callables by checking each request's data against a table of
 * expected keys, then making a clip, recording a job or polling one. Clips are drawn frame by
 * frame, encoded into a temporary file and kept in memory under an id, and the URL handed out
 * carries that id so that video() can find the bytes again. Jobs made by a create call wait in a
 * map, and their clip is drawn only when enough polls have arrived. One mutex guards the maps, the
 * counter and the poll count. It is not recursive and hostVideo() takes it itself, so hostVideo()
 * must be called with the mutex free.
 */
#include "FakeVideoJobs.h"

#include "ClipEncoder.h"
#include "FakePictures.h"

#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace fake_backend {

namespace {

enum class Kind { text, number, picture, video };
struct Key {
    const char* name;
    Kind kind;
};

// The keys are checked in the order listed, so the first bad one is the one named in the error.
// All listed keys are required; others in the data are ignored. Spellings such as "pomptText" are
// matched literally and read again in serve(), so both places must change together.
const QHash<QString, std::vector<Key>>& callables()
{
    static const QHash<QString, std::vector<Key>> specs = {
        {"create_video_pixverse_replicate",
         {{"image", Kind::picture}, {"prompt", Kind::text}, {"duration", Kind::number}, {"quality", Kind::text},
          {"effect", Kind::text}}},
        {"create_video_pixverse_replicate2",
         {{"image", Kind::picture}, {"last_frame_image", Kind::picture}, {"prompt", Kind::text}, {"quality", Kind::text},
          {"effect", Kind::text}}},
        {"get_video_pixverse", {{"traceID", Kind::text}, {"video_id", Kind::number}}},
        {"create_video_pikaffects",
         {{"image", Kind::picture}, {"pomptText", Kind::text}, {"resolution", Kind::text}, {"duration", Kind::number},
          {"pikaffect", Kind::text}}},
        {"get_video_pika", {{"video_id", Kind::text}}},
        {"get_video_veo3", {{"generationID", Kind::text}}},
        {"create_video_runway",
         {{"promptImage", Kind::picture}, {"pomptText", Kind::text}, {"ratio", Kind::text}, {"duration", Kind::number}}},
        {"get_video_runway", {{"taskId", Kind::text}}},
        {"create_audio", {{"video", Kind::video}, {"prompt", Kind::text}, {"duration", Kind::number}}},
    };
    return specs;
}

FakeVideoJobs::Answer result(const QJsonObject& response)
{
    return {200, QJsonObject{{"result", QJsonObject{{"response", response}}}}};
}

FakeVideoJobs::Answer error(int status, const QString& code, const QString& message)
{
    return {status, QJsonObject{{"error", QJsonObject{{"status", code}, {"message", message}}}}};
}

// The picture of a "data:image/...;base64," text; null when it holds none.
QImage pictureOf(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^data:image/[A-Za-z0-9.+-]+;base64,([A-Za-z0-9+/=]+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
    // The limit applies to the decoded bytes: exactly 40 MiB still passes.
    if (bytes.size() > 40 * 1024 * 1024)
        return {};
    return readSentPicture(bytes);
}

// The bytes of a "data:video/<type>;base64," text when they are an MP4 or
// QuickTime file (they start with one of its boxes); none otherwise.
std::optional<QByteArray> videoOf(const QString& text)
{
    static const QString prefix = QStringLiteral("data:video/");
    static const QString marker = QStringLiteral(";base64,");
    // In "data:video/mp4;base64,AAAA" the prefix is 11 characters long and the marker sits at 14,
    // which leaves "mp4" as the type. A slash in that part means it is not a plain type.
    const qsizetype at = text.indexOf(marker);
    if (!text.startsWith(prefix) || at < 0 || text.mid(prefix.size(), at - prefix.size()).contains(QLatin1Char('/')))
        return std::nullopt;
    // Without the abort option, Qt would skip illegal characters and return bytes for a damaged
    // text.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.mid(at + marker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    static const QList<QByteArray> boxes{"ftyp", "moov", "mdat", "free", "skip", "wide"};
    const QByteArray& bytes = *decoded;
    // A box starts with a four-byte size followed by its four-letter type, so the name is at bytes
    // 4 to 7 and anything under 8 bytes cannot hold one.
    if (bytes.size() < 8 || !boxes.contains(bytes.mid(4, 4)))
        return std::nullopt;
    return bytes;
}

// At most 480 on the longer side, even sides (the encoder's rule).
QSize clipSize(QSize size)
{
    if (size.isEmpty())
        size = QSize(480, 270);
    // The target box is no larger than the picture, apart from the 16-pixel minimum, so small
    // pictures are not blown up to 480. 1920x1080 becomes 480x270; 1000x333 becomes 480x159, and
    // clearing the lowest bit makes that 480x158. A very thin picture is raised to 16 on its short
    // side, which changes its proportions.
    size.scale(QSize(480, 480).boundedTo(size.expandedTo(QSize(16, 16))), Qt::KeepAspectRatio);
    return QSize(std::max(16, size.width() & ~1), std::max(16, size.height() & ~1));
}

} // namespace

// The function is called while the mutex is held, so it must not call back into a method of this
// object that locks.
FakeVideoJobs::FakeVideoJobs(std::function<QString()> base) : base_(std::move(base)) {}

void FakeVideoJobs::setPollCount(int polls)
{
    QMutexLocker lock(&mutex_);
    // Zero or less becomes 1, which finishes a job on its first poll. The count is read at each
    // poll, so a change also affects jobs already waiting.
    pollCount_ = std::max(1, polls);
}

bool FakeVideoJobs::isVideoCallable(const QString& name) { return callables().contains(name); }

std::optional<QByteArray> FakeVideoJobs::video(const QString& id) const
{
    QMutexLocker lock(&mutex_);
    auto it = videos_.constFind(id);
    if (it == videos_.constEnd())
        return std::nullopt;
    return *it;
}

// Draws and encodes without the lock, so other requests need not wait for it, and locks only to
// store the result. An empty text means that encoding or reading the file failed, and then nothing
// is stored.
QString FakeVideoJobs::hostVideo(const QImage& first, const QImage& last, const QString& prompt)
{
    const QImage start = first.isNull() ? generatedPicture(prompt, QSize(480, 270)) : first;
    const QSize size = clipSize(start.size());
    const QImage from = start.convertToFormat(QImage::Format_RGB32);
    // Without a last picture this is the start again, and the opacity of 0 below keeps it from
    // showing.
    const QImage to = (last.isNull() ? start : last).convertToFormat(QImage::Format_RGB32);

    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    clips::ClipEncoder encoder;
    constexpr int frames = 24;
    bool ok = encoder.open(path, size.width(), size.height(), 12, 12);
    // Dividing by frames - 1 makes t run from exactly 0 to exactly 1, so the final frame shows the
    // last picture at full opacity. A failed frame ends the loop.
    for (int i = 0; ok && i < frames; ++i) {
        // A slow zoom into the first picture, fading into the last.
        const double t = double(i) / (frames - 1);
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double zoom = 1.0 + 0.12 * t;
        const QSizeF drawn = QSizeF(size) * zoom;
        // The enlarged picture stays centred and its edges fall outside the frame: at width 480
        // and t = 1 it is 537.6 wide and starts at x = -28.8.
        const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
        painter.drawImage(target, from);
        painter.setOpacity(last.isNull() ? 0.0 : t);
        painter.drawImage(target, to);
        painter.end();
        ok = encoder.addFrame(frame);
    }
    ok = ok && encoder.finish();
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly))
        return QString();
    // The bytes must be read here, because the temporary folder is deleted when this method
    // returns.
    const QByteArray bytes = file.readAll();
    QMutexLocker lock(&mutex_);
    // The counter is shared with the audio, pika and runway ids, so numbers within one prefix can
    // have gaps.
    const QString id = QStringLiteral("v-%1").arg(++counter_);
    videos_.insert(id, bytes);
    return base_() + "/videos/" + id + ".mp4";
}

// No value means the id is unknown or belongs to another kind; an empty text means the job is
// still waiting or its clip failed.
std::optional<QString> FakeVideoJobs::poll(const QString& id, const QString& kind)
{
    Job job;
    {
        QMutexLocker lock(&mutex_);
        auto it = jobs_.find(id);
        if (it == jobs_.end()) {
            // Jobs the app resumes were started elsewhere: they exist once asked for.
            if (kind == QLatin1String("pika") || kind == QLatin1String("runway"))
                return std::nullopt;
            // With no picture stored, hostVideo() will generate one from this prompt, which is the
            // kind followed by the id.
            it = jobs_.insert(id, Job{kind, QImage(), kind + QLatin1Char(' ') + id, 0, QString()});
        }
        if (it->kind != kind)
            return std::nullopt;
        ++it->polls;
        // With a count of 2, the first poll returns the empty text and the second goes on to make
        // the clip. A finished job returns its stored URL whatever the count.
        if (!it->url.isEmpty() || it->polls < pollCount_)
            return it->url;
        // A copy is taken so that the lock can be dropped before hostVideo() takes it.
        job = *it;
    }
    const QString url = hostVideo(job.first, QImage(), job.prompt);
    QMutexLocker lock(&mutex_);
    // The job is looked up again because other threads may have changed the map meanwhile, which
    // can invalidate the old iterator. If the clip failed, the URL stays empty and the next poll
    // tries again.
    if (auto it = jobs_.find(id); it != jobs_.end())
        it->url = url;
    return url;
}

// All keys are checked before anything is stored, so a refused request leaves no job or video
// behind.
FakeVideoJobs::Answer FakeVideoJobs::serve(const QString& name, const QJsonObject& data)
{
    const auto spec = callables().constFind(name);
    if (spec == callables().constEnd())
        return error(404, "NOT_FOUND", "no callable named " + name);
    QHash<QString, QImage> pictures;
    QByteArray sentVideo;
    for (const Key& key : *spec) {
        const QJsonValue value = data.value(QLatin1String(key.name));
        // A missing key yields an undefined value, which is neither number nor string, so it fails
        // here too. A duration of 5 passes, "5" does not.
        if (key.kind == Kind::number ? !value.isDouble() : !value.isString())
            return error(400, "INVALID_ARGUMENT", QStringLiteral("missing or mistyped key \"%1\"").arg(QLatin1String(key.name)));
        if (key.kind == Kind::video) {
            const std::optional<QByteArray> video = videoOf(value.toString());
            if (!video)
                return error(400, "INVALID_ARGUMENT",
                             QStringLiteral("\"%1\" is not a video data URL").arg(QLatin1String(key.name)));
            sentVideo = *video;
        }
        if (key.kind == Kind::picture) {
            const QImage picture = pictureOf(value.toString());
            if (picture.isNull())
                return error(400, "INVALID_ARGUMENT",
                             QStringLiteral("\"%1\" is not a picture data URL").arg(QLatin1String(key.name)));
            pictures.insert(QLatin1String(key.name), picture);
        }
    }

    if (name == QLatin1String("create_audio")) {
        // No sound is made here: the video comes back under an address of
        // its own, as a new file would.
        QMutexLocker lock(&mutex_);
        const QString id = QStringLiteral("audio-%1").arg(++counter_);
        videos_.insert(id, sentVideo);
        return result(QJsonObject{{"output", base_() + "/videos/" + id + ".mp4"}});
    }
    if (name == QLatin1String("create_video_pixverse_replicate")
        || name == QLatin1String("create_video_pixverse_replicate2")) {
        // Only the second callable has "last_frame_image" in its table; for the first the lookup
        // gives a null picture, and the clip zooms without a fade.
        const QString url = hostVideo(pictures.value("image"), pictures.value("last_frame_image"),
                                      data.value("prompt").toString());
        if (url.isEmpty())
            return error(500, "INTERNAL", "the video could not be made");
        return result(QJsonObject{{"output", url}});
    }
    if (name == QLatin1String("create_video_pikaffects") || name == QLatin1String("create_video_runway")) {
        const bool pika = name == QLatin1String("create_video_pikaffects");
        QMutexLocker lock(&mutex_);
        const QString id = QStringLiteral("%1-%2").arg(pika ? "pika" : "runway").arg(++counter_);
        // Only the picture and prompt are kept here; poll() draws the clip later.
        jobs_.insert(id, Job{pika ? "pika" : "runway", pictures.value(pika ? "image" : "promptImage"),
                             data.value("pomptText").toString(), 0, QString()});
        return result(pika ? QJsonObject{{"video_id", id}} : QJsonObject{{"id", id}});
    }
    if (name == QLatin1String("get_video_pixverse")) {
        // The number is turned into an integer for the id, so 42 gives "pixverse-42". Status 1
        // comes with a URL, 5 without one.
        const std::optional<QString> url =
            poll(QStringLiteral("pixverse-%1").arg(qint64(data.value("video_id").toDouble())), "pixverse");
        QJsonObject resp{{"status", url && !url->isEmpty() ? 1 : 5}};
        if (url && !url->isEmpty())
            resp.insert("url", *url);
        return result(QJsonObject{{"Resp", resp}});
    }
    if (name == QLatin1String("get_video_pika")) {
        // The id is used as sent, since the create call already handed it out with its "pika-"
        // prefix.
        const std::optional<QString> url = poll(data.value("video_id").toString(), "pika");
        if (!url)
            return result(QJsonObject{{"status", "failed"}});
        if (url->isEmpty())
            return result(QJsonObject{{"status", "started"}});
        return result(QJsonObject{{"status", "finished"}, {"url", *url}});
    }
    if (name == QLatin1String("get_video_veo3")) {
        // The prefix keeps these caller-chosen ids apart from other kinds in the shared job map.
        const std::optional<QString> url = poll(QStringLiteral("veo3-") + data.value("generationID").toString(), "veo3");
        if (!url || url->isEmpty())
            return result(QJsonObject{{"status", "processing"}});
        return result(QJsonObject{{"status", "succeeded"}, {"output", *url}});
    }
    // get_video_runway
    const std::optional<QString> url = poll(data.value("taskId").toString(), "runway");
    // Every name in the table without a branch above ends up here, so a new callable needs its own
    // branch before this point.
    if (!url)
        return result(QJsonObject{{"status", "FAILED"}});
    if (url->isEmpty())
        return result(QJsonObject{{"status", "RUNNING"}});
    // Here the output is an array holding the URL, where veo3 gives a plain text.
    return result(QJsonObject{{"status", "SUCCEEDED"}, {"output", QJsonArray{*url}}});
}

} // namespace fake_backend
