// The pair's JPEG is tagged with exiv2: the maker note is written raw in the
// layout that readers of paired photos look for ("Apple iOS", NUL, version 1,
// "MM", then one big-endian IFD whose entry 0x0011 is the identifier as ASCII,
// offsets counted from the start of the maker note). The movie is a stream
// copy by FFmpeg (PairedMovieWriter) followed by the appended still-time
// track (StillImageTimeTrack).
#include "media/LivePhoto.h"

#include "media/PairedMovieWriter.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/media/VideoReader.h"
#include "platform/media/VideoWriter.h"
#include "platform/photos/PhotoLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <memory>

namespace media {

using platform::media::MediaTime;
using platform::media::VideoReader;

namespace {

// Used with sizeof, which counts the terminating NUL: ten bytes, so the version sits at offset 10,
// "MM" at 12 and the IFD at 14.
const char kMakerNoteHeader[] = "Apple iOS";  // followed by its NUL
constexpr quint16 kIdentifierTag = 0x0011;
constexpr quint16 kAsciiType = 2;
// Compared with the file size before anything is read, so an oversized still is refused without
// being loaded into memory.
constexpr qint64 kMaxStillBytes = 200LL * 1024 * 1024;

// Keeping the slot in a function lets shared() fill it on first use and resetShared() empty it,
// after which the next shared() builds a new maker with its folder not yet looked up.
std::unique_ptr<LivePhoto>& sharedSlot()
{
    static std::unique_ptr<LivePhoto> slot;
    return slot;
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Decides by the first three bytes, not the file name. A file that is shorter or cannot be opened
// counts as no JPEG.
bool isJpeg(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

} // namespace

LivePhoto& LivePhoto::shared()
{
    std::unique_ptr<LivePhoto>& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<LivePhoto>();
    return *slot;
}

// Destroys the maker, so a reference taken from shared() earlier must not be used afterwards, nor
// may work still be running on it.
void LivePhoto::resetShared()
{
    sharedSlot().reset();
}

void LivePhoto::workQueue(std::function<void()> task)
{
    platform::Dispatch::global(std::move(task));
}

// The lock lets several work-queue tasks ask at once. The flag is set before the attempt, so a
// failure is remembered too: this instance keeps answering with an empty path and does not try
// again.
QString LivePhoto::cacheDirectory()
{
    QMutexLocker lock(&mutex_);
    if (!cacheDirectoryMade_) {
        cacheDirectoryMade_ = true;
        const QString caches = platform::Services::current().folders().caches();
        if (!caches.isEmpty()) {
            const QString folder = QDir(caches).filePath(QStringLiteral("com.vistaloom.livephoto"));
            QDir().mkpath(folder);
            // Checking that the folder exists, rather than mkpath's result, is what decides
            // whether the path is handed out.
            if (QDir(folder).exists())
                cacheDirectory_ = folder;
        }
    }
    return cacheDirectory_;
}

// Builds the block front to back, so each offset follows from what was appended before it. A
// 36-character identifier becomes 37 bytes with its NUL; after 14 bytes of header, 2 of entry
// count, 12 of entry and 4 of next-IFD offset, the text starts at 32 and the note is 69 bytes
// long.
QByteArray LivePhoto::makerNote(const QString& identifier)
{
    const QByteArray text = identifier.toUtf8() + '\0';
    QByteArray note(kMakerNoteHeader, sizeof kMakerNoteHeader);  // "Apple iOS" and its NUL
    auto u16 = [&note](quint16 v) {
        v = qToBigEndian(v);
        note.append(reinterpret_cast<const char*>(&v), 2);
    };
    auto u32 = [&note](quint32 v) {
        v = qToBigEndian(v);
        note.append(reinterpret_cast<const char*>(&v), 4);
    };
    u16(1);
    note.append("MM", 2);
    // The IFD at 14: one entry, then the next-IFD offset 0, then the text.
    u16(1);
    u16(kIdentifierTag);
    u16(kAsciiType);
    u32(quint32(text.size()));
    // An IFD entry stores a value of up to four bytes in its own offset field. "abc" with its NUL
    // fits there, and the note then ends at 32 bytes.
    if (text.size() <= 4) {
        note.append(text.leftJustified(4, '\0'));
        u32(0);
    } else {
        // Where the text will start, 32, counted from the start of the note: header, entry count,
        // the one entry and the next-IFD offset. Adding an entry would move it by 12.
        u32(14 + 2 + 12 + 4);
        u32(0);
        note.append(text);
    }
    return note;
}

// Walks the IFD that makerNote lays out, but accepts several entries, so a note with other tags
// beside the identifier can be read as well. Every offset is checked against the note's size
// before it is followed.
std::optional<QString> LivePhoto::makerNoteIdentifier(const QByteArray& note)
{
    const QByteArray header(kMakerNoteHeader, sizeof kMakerNoteHeader);
    // Sixteen bytes cover the header and the entry count, which makes the read at offset 14 stay
    // in range.
    if (note.size() < 16 || !note.startsWith(header) || note.mid(12, 2) != "MM")
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(note.constData());
    const qint64 size = note.size();
    const int count = qFromBigEndian<quint16>(bytes + 14);
    // Proves the whole entry table lies inside the note before the loop reads it: two entries, for
    // instance, need 40 bytes.
    if (16 + qint64(count) * 12 > size)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const uchar* entry = bytes + 16 + i * 12;
        if (qFromBigEndian<quint16>(entry) != kIdentifierTag || qFromBigEndian<quint16>(entry + 2) != kAsciiType)
            continue;
        // Length and offset are 32-bit values widened to 64 bits, so their sum below cannot wrap
        // around and slip past the size check.
        const qint64 length = qFromBigEndian<quint32>(entry + 4);
        const qint64 at = length <= 4 ? (entry + 8 - bytes) : qint64(qFromBigEndian<quint32>(entry + 8));
        // An identifier entry with an empty or out-of-range value ends the search; later entries
        // are not tried.
        if (length <= 0 || at < 0 || at + length > size)
            return std::nullopt;
        QByteArray text = note.mid(at, length);
        // Drops the terminator that the stored length includes, together with anything behind it.
        const qsizetype nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        return QString::fromUtf8(text);
    }
    return std::nullopt;
}

// Exiv2 reports an unreadable or foreign file by throwing. That becomes none here, the same answer
// as for a JPEG without a maker note, and leaves a log line.
std::optional<QString> LivePhoto::imageIdentifier(const QString& jpeg)
{
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(jpeg.toStdString());
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        const auto found = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
        if (found == exif.end())
            return std::nullopt;
        // copy() writes as many bytes as the entry holds, so the buffer has to be sized from the
        // entry first.
        QByteArray note(int(found->size()), '\0');
        found->copy(reinterpret_cast<Exiv2::byte*>(note.data()), Exiv2::invalidByteOrder);
        return makerNoteIdentifier(note);
    } catch (const std::exception& error) {
        platform::debugLog(QStringLiteral("maker note read failed: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Writes the still to `destination` first and tags that file in place, leaving `source` untouched
// when the two paths differ. The caller gets the destination path back, or none.
std::optional<QString> LivePhoto::tagImage(const QString& identifier, const QString& source,
                                           const QString& destination)
{
    // The still as JPEG bytes: a JPEG is copied as it is, anything else encoded.
    QByteArray bytes;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxStillBytes)
        return std::nullopt;
    if (isJpeg(source)) {
        // Taking the bytes as they are avoids a second lossy compression and keeps the JPEG's
        // other metadata.
        bytes = in.readAll();
    } else {
        const QImage image =
            platform::decodeImageData(in.read(in.size()), platform::ImageDecodeLimits::forPhoto(0)).image;
        if (image.isNull())
            return std::nullopt;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", 100))
            return std::nullopt;
    }
    QFile::remove(destination);
    if (!platform::writeFileAtomically(destination, bytes))
        return std::nullopt;
    // From here on the destination exists, so each failure has to pass through the catch block,
    // which removes the untagged file. That is why a null image is turned into an exception
    // instead of returning directly.
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(destination.toStdString());
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, "still");
        // The existing metadata must be loaded before it is edited, because writeMetadata stores
        // the set held in memory in place of the file's own.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // Replace any maker notes the still had, parsed ones included.
        for (auto it = exif.begin(); it != exif.end();) {
            // erase() returns the element after the removed one, so the iterator is advanced only
            // for entries that stay.
            if (it->key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(it->groupName()) ||
                it->groupName() == "MakerNote")
                it = exif.erase(it);
            else
                ++it;
        }
        const QByteArray note = makerNote(identifier);
        // The undefined type stores the note as plain bytes, so its big-endian fields and inner
        // offset reach the file unchanged.
        Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(note.constData()), long(note.size()),
                               Exiv2::invalidByteOrder, Exiv2::undefined);
        // add() appends without looking for an existing key; without the loop above the file could
        // end up with two maker notes.
        exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &value);
        image->writeMetadata();
    } catch (const std::exception& error) {
        platform::debugLog(QStringLiteral("tagging the still failed: ") + QString::fromUtf8(error.what()));
        QFile::remove(destination);
        return std::nullopt;
    }
    return destination;
}

// `position` is a fraction from 0 to 1, scaled in the duration's own ticks: a duration of 1800 at
// timescale 600 with position 0.5 asks for tick 900, which is 1.5 seconds.
std::optional<QImage> LivePhoto::frameImage(const QString& video, double position)
{
    VideoReader reader;
    if (!reader.open(video)) {
        platform::debugLog(QStringLiteral("Image generation failed with error ") + reader.errorString());
        return std::nullopt;
    }
    const MediaTime duration = reader.duration();
    QString error;
    const std::optional<QImage> image =
        reader.frameAt(MediaTime{qint64(double(duration.value) * position), duration.timescale}, &error);
    if (!image)
        platform::debugLog(QStringLiteral("Image generation failed with error ") + error);
    return image;
}

std::optional<QString> LivePhoto::stillFromVideo(const QString& video)
{
    const QString folder = cacheDirectory();
    if (folder.isEmpty())
        return std::nullopt;
    // The position as a fraction of the duration, both in seconds.
    double position = 0.5;
    // A movie that already carries a still-time track supplies its own moment: a still at 1.5 s in
    // a 6 s movie gives 0.25. The clamp covers a mark outside the duration, and a movie without a
    // usable duration keeps the middle.
    if (const std::optional<StillImageTime> still = readStillImageTime(video)) {
        VideoReader reader;
        if (reader.open(video) && reader.duration().seconds() > 0)
            position = qBound(0.0, still->start.seconds() / reader.duration().seconds(), 1.0);
    }
    const std::optional<QImage> image = frameImage(video, position);
    if (!image)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "JPEG", 100))
        return std::nullopt;
    // The name comes from a fresh identifier, not the pair's, so this intermediate still does not
    // share a path with the tagged JPEG that makePair writes to the same folder.
    const QString path = QDir(folder).filePath(newIdentifier() + QStringLiteral(".jpg"));
    platform::writeFileAtomically(path, bytes);
    return path;
}

namespace {

// The frame count a duration and a nominal rate give.
int framesIn(const VideoReader& reader)
{
    // Rounds to the nearest frame: 2 s at 29.97 frames per second is 59.94, so 60.
    return int(std::lround(reader.duration().seconds() * reader.nominalFrameRate()));
}

// The still's range in a movie of `duration` cut into `frameTotal` frames.
std::optional<StillImageTime> rangeIn(MediaTime duration, int frameTotal, double position)
{
    // Both results are whole ticks, truncated. With a duration of 1800 ticks, 90 frames and
    // position 0.5, the start is 900 and the length 20.
    if (frameTotal <= 0 || duration.value <= 0)
        return std::nullopt;
    const qint64 start = qint64(float(duration.value) * float(position));
    const qint64 length = qint64(float(duration.value) / float(frameTotal));
    // More frames than ticks would give a range of no length: 10 ticks over 30 frames truncates to
    // 0, which is reported as none.
    if (length <= 0)
        return std::nullopt;
    return StillImageTime{MediaTime{start, duration.timescale}, MediaTime{length, duration.timescale}};
}

} // namespace

int LivePhoto::estimatedFrameCount(const QString& video, bool exact)
{
    // Exact counting reads through the whole file, while the estimate needs just the duration and
    // rate from the opened reader.
    if (exact)
        return PairedMovieWriter::countVideoPackets(video);
    VideoReader reader;
    if (!reader.open(video))
        return 0;
    return framesIn(reader);
}

std::optional<StillImageTime> LivePhoto::stillTimeRange(const QString& video, int frameTotal, double position)
{
    int n = frameTotal;
    // A count of zero or less means the caller has none, and the packets are counted instead.
    if (n <= 0)
        n = estimatedFrameCount(video, true);
    VideoReader reader;
    if (n <= 0 || !reader.open(video))
        return std::nullopt;
    return rangeIn(reader.duration(), n, position);
}

std::optional<StillImageTime> LivePhoto::readStillImageTime(const QString& video)
{
    return StillImageTimeTrack::read(video);
}

// Works in up to three stages: a temporary H.264 file when the codec differs, the tagged stream
// copy, then the still-time track appended to that copy. A failure in any stage removes the files
// written so far.
std::optional<QString> LivePhoto::tagVideo(const QString& identifier, const QString& source,
                                           const QString& destination, const std::function<void(double)>& progress)
{
    // One reader answers the frame count and the still's range.
    VideoReader movie;
    if (!movie.open(source))
        return std::nullopt;
    const int frameTotal = framesIn(movie);
    PairedMovieWriter::Source streams{source, source};
    QString reencoded;
    const QString codec = PairedMovieWriter::videoCodecName(source);
    // Empty when the file cannot be opened or has no video stream; nothing has been written yet at
    // this point.
    if (codec.isEmpty())
        return std::nullopt;
    if (codec != QStringLiteral("h264")) {
        // Re-encode the picture to H.264; the sound is still copied from the source.
        VideoReader reader;
        if (!reader.open(source) || reader.nominalFrameRate() <= 0)
            return std::nullopt;
        // Clears the lowest bit, since H.264 with the usual 4:2:0 colour needs even sides: 1081
        // becomes 1080.
        const QSize size(reader.frameSize().width() & ~1, reader.frameSize().height() & ~1);
        const int rate = qMax(1, int(std::lround(reader.nominalFrameRate())));
        // Rounding down keeps the last requested time inside the movie: 2.55 s at 30 gives 76
        // frames, the last one at 2.5 s. Very short movies still get one.
        const int frames = qMax(1, int(std::floor(reader.duration().seconds() * rate)));
        reencoded = destination + QStringLiteral(".h264.mp4");
        platform::media::VideoWriter writer;
        bool ok = writer.open(reencoded, size.width(), size.height(), rate);
        for (int k = 0; ok && k < frames; ++k) {
            // Asking for time k/rate gives evenly spaced output frames, even where the source's
            // own spacing varies.
            const std::optional<QImage> frame = reader.frameAt(MediaTime{k, rate});
            ok = frame.has_value() &&
                 writer.append(frame->size() == size ? *frame : frame->copy(QRect(QPoint(), size)), k);
        }
        // finish() is reached only if every frame was read and appended; otherwise the unfinished
        // file is cancelled and removed.
        if (!ok || !writer.finish()) {
            platform::debugLog(QStringLiteral("Cannot write: ") + writer.errorString());
            writer.cancel();
            QFile::remove(reencoded);
            return std::nullopt;
        }
        streams.videoPath = reencoded;
    }
    std::optional<StillImageTime> still = rangeIn(movie.duration(), frameTotal, 0.5);
    // A frame total of zero can simply mean that the reader knows no rate. Passing 0 on makes
    // stillTimeRange count the packets, so such a movie can still get a range.
    if (!still && frameTotal <= 0)
        still = stillTimeRange(source, 0, 0.5);
    QString error;
    QFile::remove(destination);
    // The order of the chain matters: the track is appended to a finished movie, so write() must
    // have succeeded first, and without a range neither step runs.
    const bool written = still.has_value() &&
                         PairedMovieWriter::write(
                             streams, destination, identifier,
                             [&](int packets) {
                                 // The total is an estimate, so the reported fraction can pass 1:
                                 // 61 packets against 60 expected give about 1.02. The callback
                                 // runs on the thread that called tagVideo.
                                 if (progress && frameTotal > 0)
                                     progress(double(packets) / double(frameTotal));
                             },
                             &error) &&
                         StillImageTimeTrack::append(destination, still->start, still->duration, &error);
    // The temporary file has served its purpose once write() returns, whether or not the movie
    // succeeded.
    if (!reencoded.isEmpty())
        QFile::remove(reencoded);
    if (!written) {
        platform::debugLog(QStringLiteral("Cannot write: ") + error);
        QFile::remove(destination);
        return std::nullopt;
    }
    return destination;
}

void LivePhoto::requestLivePhoto(const LivePhotoResources& pair, const Completion& completion)
{
    std::optional<LivePhotoObject> object;
    const std::optional<QString> imageId = imageIdentifier(pair.pairedImage);
    const std::optional<QString> movieId = PairedMovieWriter::contentIdentifier(pair.pairedVideo);
    const std::optional<StillImageTime> still = readStillImageTime(pair.pairedVideo);
    // An empty identifier is refused even when both files agree on it, so two blank tags never
    // count as a match.
    if (imageId && movieId && *imageId == *movieId && !imageId->isEmpty() && still)
        object = LivePhotoObject{*imageId, pair, *still};
    else
        platform::debugLog(QStringLiteral("the pair does not match"));
    // The files were read on the caller's queue; just the answer moves to the main queue.
    // `completion` is called without a check, so it must not be empty.
    platform::Dispatch::main([completion, object, pair] {
        if (object)
            completion(object, pair);
        else
            completion(std::nullopt, std::nullopt);
    });
}

void LivePhoto::makePair(const std::optional<QString>& stillImage, const QString& video,
                         std::function<void(double)> progress, Completion completion)
{
    // Every early exit answers through this, so the caller still gets one completion, with both
    // values absent.
    auto nothing = [completion] { platform::Dispatch::main([completion] { completion(std::nullopt, std::nullopt); }); };
    LivePhoto& maker = shared();
    const QString folder = maker.cacheDirectory();
    if (folder.isEmpty())
        return nothing();
    // One identifier is written into both files and also names them, which is what lets
    // requestLivePhoto match the pair.
    const QString identifier = newIdentifier();
    // A still given by the caller is used as it is, and no frame is extracted from the video.
    const std::optional<QString> still = stillImage ? stillImage : maker.stillFromVideo(video);
    if (!still)
        return nothing();
    const std::optional<QString> image =
        tagImage(identifier, *still, QDir(folder).filePath(identifier + QStringLiteral(".jpg")));
    if (!image)
        return nothing();
    const std::optional<QString> movie =
        maker.tagVideo(identifier, video, QDir(folder).filePath(identifier + QStringLiteral(".mov")), progress);
    if (!movie)
        return nothing();
    requestLivePhoto(LivePhotoResources{*image, *movie}, completion);
}

void LivePhoto::savePair(const LivePhotoResources& pair, std::function<void(bool)> completion)
{
    using Type = platform::PhotoAssetResource::Type;
    // Changing the library asks for add access first when it is undecided.
    platform::PhotoLibrary::shared().requestAuthorization(
        platform::PhotoAccessLevel::addOnly, [pair, completion](platform::PhotoAuthorizationStatus) {
            // The answer itself is not examined: the change is attempted either way, and whether
            // an asset comes back decides between true and false.
            platform::PhotoLibrary::shared().performChangesCreatingPairedAsset(
                {{Type::pairedVideo, pair.pairedVideo}, {Type::photo, pair.pairedImage}},
                [completion](std::optional<platform::PhotoAsset> asset, QString error) {
                    if (!asset)
                        platform::debugLog(QStringLiteral("the paired photo was not saved: ") + error);
                    if (completion)
                        completion(asset.has_value());
                });
        });
}

} // namespace media
