/*
 * Adds a one-sample timed-metadata track that marks the still-image time to a QuickTime file, and
 * finds that time again in an existing file. Both directions scan the top-level boxes, load the
 * movie box into memory and take the timescale from its header. Appending builds the track from
 * nested boxes, then writes a small media box and the enlarged movie box at the end, leaving the
 * other media data in place so that existing chunk offsets stay right. Positions inside the movie
 * are relative to the loaded array, while chunk offsets count from the start of the file.
 */
#include "media/StillImageTimeTrack.h"

#include <QFile>
#include <QList>
#include <QtEndian>

#include <limits>

namespace media {

using platform::media::MediaTime;

namespace {

// Packs a box type into the value readU32 gives for the same four bytes, so "moov" is 0x6d6f6f76.
// The array parameter accepts a literal of exactly four characters; any other length does not
// compile. The uchar casts keep a character above 0x7f from being sign-extended over its
// neighbours.
constexpr quint32 fourCC(const char (&code)[5])
{
    return quint32(uchar(code[0])) << 24 | quint32(uchar(code[1])) << 16 | quint32(uchar(code[2])) << 8 |
           quint32(uchar(code[3]));
}

const QByteArray kStillImageTimeKey = QByteArrayLiteral("com.apple.quicktime.still-image-time");
// Well-known QuickTime data type 65: 8-bit signed integer.
constexpr quint32 kInt8DataType = 65;
// The ID that ties a sample item to its key: it is the type of the key's box inside 'keys' and is
// repeated in the sample data.
constexpr quint32 kLocalKeyId = 1;
// Bounds the box list, and with it the memory used, for a file made of very many tiny boxes.
constexpr int kMaxBoxes = 100000;
// The reader loads a whole sample into memory, so one above 1 MiB is passed over before anything
// is allocated for it.
constexpr qint64 kMaxSampleSize = 1 << 20;

// Offsets are relative to whatever was scanned: the file for top-level boxes, the loaded movie
// array for those inside it. For a full box the payload starts with its version and flags, so
// field positions in the reading code are 4 higher than in the fullBox payloads built by Writer.
struct Box {
    quint32 type = 0;
    qint64 offset = 0;     // start of the box (header included)
    qint64 headerSize = 0;
    qint64 size = 0;       // whole box
    qint64 payload() const { return offset + headerSize; }
    qint64 end() const { return offset + size; }
};

// Reads a box header from `bytes` (at least 8, or 16 for a 64-bit size,
// available) that starts at `offset` inside a parent ending at `limit`.
bool parseHeader(const uchar* bytes, qint64 available, qint64 offset, qint64 limit, Box& box, QString& error)
{
    if (available < 8) {
        error = QStringLiteral("a box header is cut off at %1").arg(offset);
        return false;
    }
    quint64 size = qFromBigEndian<quint32>(bytes);
    box.type = qFromBigEndian<quint32>(bytes + 4);
    box.offset = offset;
    box.headerSize = 8;
    // A 32-bit size of 1 means that the real size follows the type as 64 bits; a size of 0 means
    // that the box runs to the end of its parent.
    if (size == 1) {
        if (available < 16) {
            error = QStringLiteral("a 64-bit box header is cut off at %1").arg(offset);
            return false;
        }
        size = qFromBigEndian<quint64>(bytes + 8);
        box.headerSize = 16;
    } else if (size == 0) {
        size = quint64(limit - offset);
    }
    // This check carries the scanning loops. A box at least as long as its header moves the scan
    // on by 8 bytes or more, so the loops end, and a box no longer than the rest of its parent
    // keeps end() within the data and makes the cast to qint64 lossless.
    if (size < quint64(box.headerSize) || size > quint64(limit - offset)) {
        error = QStringLiteral("a box at %1 claims %2 bytes of %3").arg(offset).arg(size).arg(limit - offset);
        return false;
    }
    box.size = qint64(size);
    return true;
}

// Lists the boxes lying side by side from `begin` to `end`, without descending into them. An empty
// range, or a `begin` past the end, gives an empty list and success; on failure the list holds the
// boxes read before the bad one.
bool childBoxes(const QByteArray& data, qint64 begin, qint64 end, QList<Box>& boxes, QString& error)
{
    boxes.clear();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (qint64 at = begin; at < end;) {
        if (boxes.size() >= kMaxBoxes) {
            error = QStringLiteral("too many boxes");
            return false;
        }
        Box box;
        if (!parseHeader(bytes + at, end - at, at, end, box, error))
            return false;
        boxes.append(box);
        at = box.end();
    }
    return true;
}

// Gives the first child of the type. `skip` steps over fixed fields that come before the children,
// such as the 8 bytes at the start of 'stsd'. A missing child leaves `error` untouched while a
// malformed one sets it, so a caller starting with an empty `error` can tell the two apart. The
// whole level is parsed first, so a broken later sibling also makes the search fail.
std::optional<Box> findChild(const QByteArray& data, const Box& parent, quint32 type, qint64 skip, QString& error)
{
    QList<Box> boxes;
    if (!childBoxes(data, parent.payload() + skip, parent.end(), boxes, error))
        return std::nullopt;
    for (const Box& box : boxes)
        if (box.type == type)
            return box;
    return std::nullopt;
}

bool topLevelBoxes(QFile& file, QList<Box>& boxes, QString& error)
{
    const qint64 fileSize = file.size();
    for (qint64 at = 0; at < fileSize;) {
        if (boxes.size() >= kMaxBoxes) {
            error = QStringLiteral("too many boxes");
            return false;
        }
        if (!file.seek(at)) {
            error = file.errorString();
            return false;
        }
        // Reading 16 bytes covers both header forms, and seeking to the next box avoids loading
        // media data. Near the end of the file fewer bytes may come back; parseHeader is given the
        // actual count.
        const QByteArray header = file.read(16);
        Box box;
        if (!parseHeader(reinterpret_cast<const uchar*>(header.constData()), header.size(), at, fileSize, box,
                         error))
            return false;
        boxes.append(box);
        at = box.end();
    }
    return true;
}

// The movie box, read into memory; its offsets are relative to the array.
bool loadMovie(QFile& file, QList<Box>& top, QByteArray& movie, Box& moov, QString& error)
{
    if (!topLevelBoxes(file, top, error))
        return false;
    const Box* found = nullptr;
    // With several movie boxes the last one wins. append() repeats this choice when it looks up
    // the box's file position, and the two must agree.
    for (const Box& box : top)
        if (box.type == fourCC("moov"))
            found = &box;
    if (!found) {
        error = QStringLiteral("no movie box");
        return false;
    }
    if (found->size > StillImageTimeTrack::maxMovieBoxSize) {
        error = QStringLiteral("the movie box is too large");
        return false;
    }
    if (!file.seek(found->offset)) {
        error = file.errorString();
        return false;
    }
    movie = file.read(found->size);
    if (movie.size() != found->size) {
        error = QStringLiteral("the movie box is cut off");
        return false;
    }
    moov = *found;
    // The array starts with the box's own header, so the box now begins at 0 and its children at
    // headerSize. The position in the file remains in `top`.
    moov.offset = 0;
    return true;
}

// No bounds check here: the caller must have made sure that 4 bytes are available at `at`, or 8
// for readU64.
quint32 readU32(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

quint64 readU64(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

// The movie timescale and where the next track ID sits, from 'mvhd'.
struct MovieHeader {
    quint32 timescale = 0;
    qint64 nextTrackIdAt = 0;
    quint64 duration = 0;
};

std::optional<MovieHeader> movieHeader(const QByteArray& movie, const Box& moov, QString& error)
{
    const std::optional<Box> mvhd = findChild(movie, moov, fourCC("mvhd"), 0, error);
    if (!mvhd) {
        // An empty error means the box was simply absent; otherwise the parsing error is the
        // better message and is kept.
        if (error.isEmpty())
            error = QStringLiteral("no movie header");
        return std::nullopt;
    }
    const qint64 p = mvhd->payload();
    const qint64 length = mvhd->end() - p;
    if (length < 4) {
        error = QStringLiteral("a short movie header");
        return std::nullopt;
    }
    const int version = uchar(movie[p]);
    MovieHeader header;
    // Version 1 stores the creation time, modification time and duration in 8 bytes instead of 4,
    // which moves the timescale from 12 to 20 and the next track ID from 96 to 108. The minimum
    // lengths cover the last field read, for example 96 + 4 = 100.
    if (version == 1 && length >= 112) {
        header.timescale = readU32(movie, p + 20);
        header.duration = readU64(movie, p + 24);
        header.nextTrackIdAt = p + 108;
    } else if (version == 0 && length >= 100) {
        header.timescale = readU32(movie, p + 12);
        header.duration = readU32(movie, p + 16);
        header.nextTrackIdAt = p + 96;
    } else {
        error = QStringLiteral("an unknown movie header");
        return std::nullopt;
    }
    // With a movie timescale of 0, rescale would give 0 for any time.
    if (header.timescale == 0) {
        error = QStringLiteral("a movie timescale of 0");
        return std::nullopt;
    }
    return header;
}

// Big-endian box building.
class Writer {
public:
    Writer& u8(quint8 v) { return raw(reinterpret_cast<const char*>(&v), 1); }
    Writer& u16(quint16 v)
    {
        v = qToBigEndian(v);
        return raw(reinterpret_cast<const char*>(&v), 2);
    }
    Writer& u32(quint32 v)
    {
        v = qToBigEndian(v);
        return raw(reinterpret_cast<const char*>(&v), 4);
    }
    Writer& u64(quint64 v)
    {
        v = qToBigEndian(v);
        return raw(reinterpret_cast<const char*>(&v), 8);
    }
    Writer& zeros(int n) { return raw(QByteArray(n, '\0')); }
    Writer& raw(const char* data, qsizetype n)
    {
        bytes.append(data, n);
        return *this;
    }
    Writer& raw(const QByteArray& data)
    {
        bytes.append(data);
        return *this;
    }
    // Takes the finished payload, so trees are built from the innermost box outwards and the sizes
    // come out right by themselves. A payload of 9 bytes gives a box of 17. When the total does
    // not fit 32 bits, the size field holds 1 and a 64-bit size follows the type, which adds 8
    // bytes.
    Writer& box(quint32 type, const QByteArray& payload)
    {
        const quint64 size = quint64(payload.size()) + 8;
        if (size > std::numeric_limits<quint32>::max())
            u32(1).u32(type).u64(size + 8);
        else
            u32(quint32(size)).u32(type);
        return raw(payload);
    }
    // A full box: version and flags before the payload.
    Writer& fullBox(quint32 type, quint8 version, quint32 flags, const QByteArray& payload)
    {
        Writer inner;
        inner.u32(quint32(version) << 24 | (flags & 0xffffff)).raw(payload);
        return box(type, inner.bytes);
    }
    QByteArray bytes;
};

QByteArray identityMatrix()
{
    Writer w;
    w.u32(0x00010000).u32(0).u32(0).u32(0).u32(0x00010000).u32(0).u32(0).u32(0).u32(0x40000000);
    return w.bytes;
}

// Converts a time between timescales, rounding a non-negative value to the nearest tick: 1001 at
// 30000 is 20.02 at 600 and gives 20. The long double product avoids the overflow a 64-bit integer
// product could have.
qint64 rescale(qint64 value, qint64 from, qint64 to)
{
    return from > 0 ? qint64((static_cast<long double>(value) * to) / from + 0.5L) : 0;
}

// Builds the complete 'trak' box for one sample at `sampleOffset` in the file. `start` and
// `duration` must share a timescale, which becomes the media timescale. The track header and edit
// list count in movie ticks, while the media header and sample table count in media ticks.
QByteArray stillTimeTrack(quint32 trackId, quint32 movieTimescale, MediaTime start, MediaTime duration,
                          quint64 sampleOffset)
{
    const quint32 mediaTimescale = quint32(start.timescale);
    const qint64 startInMovie = rescale(start.value, mediaTimescale, movieTimescale);
    // A short duration can round to 0 movie ticks, for example 1 at 30000 in a movie of 600, and
    // the edit would then have no length; it gets at least one tick.
    const qint64 lengthInMovie = qMax<qint64>(1, rescale(duration.value, mediaTimescale, movieTimescale));

    Writer tkhd;
    tkhd.u32(0).u32(0).u32(trackId).u32(0).u32(quint32(startInMovie + lengthInMovie)).zeros(8);
    tkhd.u16(0).u16(0).u16(0).u16(0).raw(identityMatrix()).u32(0).u32(0);

    Writer elst;
    elst.u32(start.value > 0 ? 2 : 1);
    // A later start is expressed by an empty edit (media time -1) ahead of the real one. With a
    // start of 45045 and a duration of 1001 at 30000 in a movie of 600, the edits last 901 and 20
    // ticks, and the track header's duration is their sum, 921.
    if (start.value > 0)
        elst.u32(quint32(startInMovie)).u32(0xffffffff).u32(0x00010000);
    elst.u32(quint32(lengthInMovie)).u32(0).u32(0x00010000);
    Writer edts;
    edts.fullBox(fourCC("elst"), 0, 0, elst.bytes);

    Writer mdhd;
    mdhd.u32(0).u32(0).u32(mediaTimescale).u32(quint32(duration.value)).u16(0x55c4).u16(0);
    Writer hdlr;
    hdlr.u32(fourCC("mhlr")).u32(fourCC("meta")).zeros(12).u8(0);

    Writer keyd;
    keyd.u32(fourCC("mdta")).raw(kStillImageTimeKey);
    Writer dtyp;
    dtyp.u32(0).u32(kInt8DataType);
    Writer key;
    key.box(fourCC("keyd"), keyd.bytes).box(fourCC("dtyp"), dtyp.bytes);
    Writer keys;
    keys.box(kLocalKeyId, key.bytes);
    Writer mebx;
    // The 8 bytes before 'keys' are the common start of a sample entry: six reserved bytes and
    // data reference index 1, which points at the single 'dref' entry below.
    mebx.zeros(6).u16(1).box(fourCC("keys"), keys.bytes);
    Writer stsd;
    stsd.u32(1).box(fourCC("mebx"), mebx.bytes);

    Writer stts, stsc, stsz, chunks;
    // One sample in one chunk: 'stts' gives it the whole duration, 'stsc' puts one sample in chunk
    // 1, and 'stsz' states a common size of 9. That size must match the sample append() writes.
    stts.u32(1).u32(1).u32(quint32(duration.value));
    stsc.u32(1).u32(1).u32(1).u32(1);
    stsz.u32(9).u32(1);
    // An offset beyond 32 bits needs the 64-bit 'co64' table in place of 'stco'.
    const bool wide = sampleOffset > std::numeric_limits<quint32>::max();
    if (wide)
        chunks.u32(1).u64(sampleOffset);
    else
        chunks.u32(1).u32(quint32(sampleOffset));
    Writer stbl;
    stbl.fullBox(fourCC("stsd"), 0, 0, stsd.bytes)
        .fullBox(fourCC("stts"), 0, 0, stts.bytes)
        .fullBox(fourCC("stsc"), 0, 0, stsc.bytes)
        .fullBox(fourCC("stsz"), 0, 0, stsz.bytes)
        .fullBox(wide ? fourCC("co64") : fourCC("stco"), 0, 0, chunks.bytes);

    Writer dref;
    // Flag 1 on the reference says that the media data is in this same file, so no path follows.
    dref.u32(1).fullBox(fourCC("alis"), 0, 1, QByteArray());
    Writer dinf;
    dinf.fullBox(fourCC("dref"), 0, 0, dref.bytes);
    Writer minf;
    minf.fullBox(fourCC("nmhd"), 0, 0, QByteArray()).box(fourCC("dinf"), dinf.bytes).box(fourCC("stbl"), stbl.bytes);

    Writer mdia;
    mdia.fullBox(fourCC("mdhd"), 0, 0, mdhd.bytes)
        .fullBox(fourCC("hdlr"), 0, 0, hdlr.bytes)
        .box(fourCC("minf"), minf.bytes);

    Writer trak;
    trak.fullBox(fourCC("tkhd"), 0, 1, tkhd.bytes).box(fourCC("edts"), edts.bytes).box(fourCC("mdia"), mdia.bytes);
    Writer out;
    out.box(fourCC("trak"), trak.bytes);
    return out.bytes;
}

// Returns false so that a failing step can report and leave in one statement; a null `out` drops
// the text.
bool setError(QString* out, const QString& text)
{
    if (out)
        *out = text;
    return false;
}

} // namespace

bool StillImageTimeTrack::append(const QString& path, MediaTime start, MediaTime duration, QString* errorOut)
{
    // Both times are written with one media timescale, hence the equal timescales, and the
    // duration goes into 32-bit fields. A start of 0 is accepted and gets no empty edit.
    if (start.timescale <= 0 || duration.timescale != start.timescale || start.value < 0 || duration.value <= 0 ||
        start.value > std::numeric_limits<quint32>::max() || duration.value > std::numeric_limits<quint32>::max())
        return setError(errorOut, QStringLiteral("an unusable still time range"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return setError(errorOut, file.errorString());
    QString error;
    QList<Box> top;
    QByteArray movie;
    Box moov;
    if (!loadMovie(file, top, movie, moov, error))
        return setError(errorOut, error);
    const std::optional<MovieHeader> header = movieHeader(movie, moov, error);
    if (!header)
        return setError(errorOut, error);
    const quint32 trackId = readU32(movie, header->nextTrackIdAt);
    // 0 is not a valid track ID, and 0xffffffff would leave no next ID, since adding 1 wraps to 0.
    if (trackId == 0 || trackId == 0xffffffff)
        return setError(errorOut, QStringLiteral("no free track ID"));

    // Where the old movie box was: cut off when it ends the file, else
    // turned into free space in place.
    qint64 movieAt = 0;
    for (const Box& box : top)
        if (box.type == fourCC("moov"))
            movieAt = box.offset;
    const bool movieIsLast = top.last().type == fourCC("moov") && top.last().offset == movieAt;
    qint64 appendAt = file.size();
    if (movieIsLast) {
        appendAt = movieAt;
    } else {
        const quint32 freeType = qToBigEndian(fourCC("free"));
        // The type sits 4 bytes into the box with either header form. The size stays as it was, so
        // readers step over the old movie and the boxes after it keep their offsets.
        if (!file.seek(movieAt + 4) || file.write(reinterpret_cast<const char*>(&freeType), 4) != 4)
            return setError(errorOut, file.errorString());
    }

    // New media data: one 9-byte sample (item size, local key ID, value 0).
    Writer sample;
    sample.u32(9).u32(kLocalKeyId).u8(0);
    Writer mdat;
    mdat.box(fourCC("mdat"), sample.bytes);
    // The sample follows the 8-byte 'mdat' header. If writing starts at 1000, the sample is at
    // 1008 and the new movie box at 1000 + 17 = 1017.
    const quint64 sampleOffset = quint64(appendAt) + 8;

    // The movie box again, with the next track ID moved on and one more track.
    QByteArray children = movie.mid(moov.payload());
    const quint32 next = qToBigEndian(trackId + 1);
    // nextTrackIdAt counts from the start of the movie box, but `children` lacks its header, so
    // the header size is taken off: 112 becomes 104 with an 8-byte header. Four bytes replace
    // four, so nothing after them moves.
    children.replace(header->nextTrackIdAt - moov.payload(), 4, reinterpret_cast<const char*>(&next), 4);
    children.append(stillTimeTrack(trackId, header->timescale, start, duration, sampleOffset));
    Writer newMovie;
    newMovie.box(fourCC("moov"), children);

    // The resize cuts off the old movie box when it was last and otherwise changes nothing. The
    // media box must come first to match sampleOffset; with the movie at the end, a further append
    // can take the cut-off path again.
    if (!file.resize(appendAt) || !file.seek(appendAt) || file.write(mdat.bytes) != mdat.bytes.size() ||
        file.write(newMovie.bytes) != newMovie.bytes.size() || !file.flush())
        return setError(errorOut, file.errorString());
    return true;
}

// Returns the first metadata track whose first sample carries the still-image-time key, with both
// times in that track's media timescale. A track that does not fit is passed over rather than
// ending the search, apart from an edit list whose count exceeds its box.
std::optional<StillImageTime> StillImageTimeTrack::read(const QString& path, QString* errorOut)
{
    auto fail = [errorOut](const QString& text) -> std::optional<StillImageTime> {
        if (errorOut)
            *errorOut = text;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QString error;
    QList<Box> top;
    QByteArray movie;
    Box moov;
    if (!loadMovie(file, top, movie, moov, error))
        return fail(error);
    const std::optional<MovieHeader> header = movieHeader(movie, moov, error);
    if (!header)
        return fail(error);

    QList<Box> tracks;
    if (!childBoxes(movie, moov.payload(), moov.end(), tracks, error))
        return fail(error);
    for (const Box& trak : tracks) {
        if (trak.type != fourCC("trak"))
            continue;
        // Cleared for each track, so that the final message does not repeat a parsing error from
        // an earlier one.
        error.clear();
        const std::optional<Box> mdia = findChild(movie, trak, fourCC("mdia"), 0, error);
        const std::optional<Box> hdlr = mdia ? findChild(movie, *mdia, fourCC("hdlr"), 0, error) : std::nullopt;
        if (!hdlr || hdlr->end() - hdlr->payload() < 12 || readU32(movie, hdlr->payload() + 8) != fourCC("meta"))
            continue;
        const std::optional<Box> mdhd = findChild(movie, *mdia, fourCC("mdhd"), 0, error);
        const std::optional<Box> minf = findChild(movie, *mdia, fourCC("minf"), 0, error);
        const std::optional<Box> stbl = minf ? findChild(movie, *minf, fourCC("stbl"), 0, error) : std::nullopt;
        if (!mdhd || !stbl || mdhd->end() - mdhd->payload() < 24)
            continue;
        // As in the movie header, version 1 has 8-byte times, which puts the timescale at 20
        // instead of 12 and needs 36 bytes instead of 24.
        const bool mdhdV1 = uchar(movie[mdhd->payload()]) == 1;
        if (mdhdV1 && mdhd->end() - mdhd->payload() < 36)
            continue;
        const quint32 mediaTimescale = readU32(movie, mdhd->payload() + (mdhdV1 ? 20 : 12));
        if (mediaTimescale == 0)
            continue;

        // The sample entry must be 'mebx' with the still-image-time key.
        const std::optional<Box> stsd = findChild(movie, *stbl, fourCC("stsd"), 0, error);
        if (!stsd || stsd->end() - stsd->payload() < 8)
            continue;
        const std::optional<Box> mebx = findChild(movie, *stsd, fourCC("mebx"), 8, error);
        if (!mebx || mebx->end() - mebx->payload() < 8)
            continue;
        const std::optional<Box> keys = findChild(movie, *mebx, fourCC("keys"), 8, error);
        if (!keys)
            continue;
        QList<Box> keyBoxes;
        if (!childBoxes(movie, keys->payload(), keys->end(), keyBoxes, error))
            continue;
        std::optional<quint32> keyId;
        for (const Box& key : keyBoxes) {
            const std::optional<Box> keyd = findChild(movie, key, fourCC("keyd"), 0, error);
            if (keyd && keyd->end() - keyd->payload() >= 4 && readU32(movie, keyd->payload()) == fourCC("mdta") &&
                movie.mid(keyd->payload() + 4, keyd->end() - keyd->payload() - 4) == kStillImageTimeKey)
                keyId = key.type;
        }
        if (!keyId)
            continue;

        // The first sample: its chunk offset, size and duration.
        const std::optional<Box> stsz = findChild(movie, *stbl, fourCC("stsz"), 0, error);
        const std::optional<Box> stts = findChild(movie, *stbl, fourCC("stts"), 0, error);
        std::optional<Box> chunks = findChild(movie, *stbl, fourCC("stco"), 0, error);
        const bool wide = !chunks;
        if (wide)
            chunks = findChild(movie, *stbl, fourCC("co64"), 0, error);
        // The minimum lengths cover each table's first entry, and the counts must not be 0, or
        // there would be no first sample to read.
        if (!stsz || !stts || !chunks || stsz->end() - stsz->payload() < 12 || stts->end() - stts->payload() < 16 ||
            chunks->end() - chunks->payload() < (wide ? 16 : 12) || readU32(movie, chunks->payload() + 4) == 0 ||
            readU32(movie, stsz->payload() + 8) == 0 || readU32(movie, stts->payload() + 4) == 0)
            continue;
        qint64 sampleSize = readU32(movie, stsz->payload() + 4);
        // A common size of 0 means that sizes are listed one by one, so the first is taken from
        // the table.
        if (sampleSize == 0) {
            if (stsz->end() - stsz->payload() < 16)
                continue;
            sampleSize = readU32(movie, stsz->payload() + 12);
        }
        const quint64 sampleOffset =
            wide ? readU64(movie, chunks->payload() + 8) : readU32(movie, chunks->payload() + 8);
        // The offset is compared as unsigned before it is cast, so a huge 64-bit value cannot turn
        // negative. After that the sum stays small enough not to overflow. A sample below 8 bytes
        // cannot hold even one item header.
        if (sampleSize < 8 || sampleSize > kMaxSampleSize || sampleOffset > quint64(file.size()) ||
            qint64(sampleOffset) + sampleSize > file.size() || !file.seek(qint64(sampleOffset)))
            continue;
        const QByteArray data = file.read(sampleSize);
        if (data.size() != sampleSize)
            continue;
        bool found = false;
        // A sample is a run of items, each with its size, key ID and value. The size includes the
        // 8 bytes ahead of the value, so a smaller one ends the scan instead of stalling it. The
        // presence of the key is what counts; the value is not looked at.
        for (qint64 at = 0; at + 8 <= data.size();) {
            const qint64 itemSize = readU32(data, at);
            if (itemSize < 8 || at + itemSize > data.size())
                break;
            if (readU32(data, at + 4) == *keyId)
                found = true;
            at += itemSize;
        }
        if (!found)
            continue;
        const qint64 length = readU32(movie, stts->payload() + 12);

        // Where the edit list puts the sample: empty edits before it move it later.
        qint64 startInMovie = 0;
        qint64 mediaStart = 0;
        const std::optional<Box> edts = findChild(movie, trak, fourCC("edts"), 0, error);
        const std::optional<Box> elst = edts ? findChild(movie, *edts, fourCC("elst"), 0, error) : std::nullopt;
        if (elst && elst->end() - elst->payload() >= 8) {
            const bool v1 = uchar(movie[elst->payload()]) == 1;
            const qint64 entrySize = v1 ? 20 : 12;
            const qint64 count = readU32(movie, elst->payload() + 4);
            // Dividing the space left by the entry size bounds the count before any entry is read.
            // A version 0 box with 24 bytes of entries holds at most 2.
            if (count > (elst->end() - elst->payload() - 8) / entrySize)
                return fail(QStringLiteral("an edit list longer than its box"));
            for (qint64 i = 0; i < count; ++i) {
                const qint64 at = elst->payload() + 8 + i * entrySize;
                const qint64 segment = v1 ? qint64(readU64(movie, at)) : readU32(movie, at);
                const qint64 mediaTime =
                    v1 ? qint64(readU64(movie, at + 8)) : qint64(qint32(readU32(movie, at + 4)));
                if (mediaTime == -1) {
                    // Empty edits add up in movie ticks until the first real edit, whose media
                    // time ends the search; later edits play no part.
                    startInMovie += segment;
                    continue;
                }
                mediaStart = mediaTime;
                break;
            }
        }
        // The delay is converted to media ticks, then the media time at which the edit begins is
        // taken off. The start is only as fine as the movie timescale: 45045 at 30000 was stored
        // as 901 ticks of 600 and comes back as 45050.
        const qint64 start = rescale(startInMovie, header->timescale, mediaTimescale) - mediaStart;
        return StillImageTime{MediaTime{start, qint32(mediaTimescale)}, MediaTime{length, qint32(mediaTimescale)}};
    }
    return fail(error.isEmpty() ? QStringLiteral("no still-image time") : error);
}

} // namespace media
