// Reading frames with FFmpeg: the demuxer finds the key frame before a time,
// the decoder runs forward from it. The reader keeps the last frame at or
// before the latest request and one frame of look-ahead, so a step to the
// next frame costs about one decode and no seek.
#include "platform/media/VideoReader.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // Writes a generic text for a code it does not know, so the message has something to show
    // either way.
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The display matrix's turn as clockwise degrees, snapped to a quarter turn.
// FFmpeg states the matrix's angle counter-clockwise.
int rotationOf(const AVStream* stream)
{
    size_t bytes = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &bytes);
    // The matrix is nine 32-bit integers; shorter side data is not read and counts as no turn.
    if (!matrix || bytes < 9 * sizeof(int32_t))
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // The angle is NaN for a matrix that cannot be inverted, and lround has no defined result for
    // that.
    if (!std::isfinite(counterClockwise))
        return 0;
    const long quarters = std::lround(-counterClockwise / 90.0);
    // The double modulo keeps the result in 0 to 3 for negative turns: 90 degrees
    // counter-clockwise gives -1, then 3, so 270 clockwise.
    return int(((quarters % 4) + 4) % 4) * 90;
}

} // namespace

// Owns the FFmpeg contexts and the decoding position. open fills it, frameAt moves it forward or
// seeks, and close releases it. Positions are in ticks of `timeBase`, counted on the stream's own
// clock, which may not start at zero.
struct VideoReader::Impl {
    Limits limits;
    QString path;
    QString error;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    AVRational timeBase{0, 1};
    // Added to each requested time, because callers count from zero while the stream's timestamps
    // may start later.
    qint64 startPts = 0;
    // Length of one frame in stream ticks, for frames that do not say.
    qint64 nominalFrameTicks = 0;
    MediaTime duration{0, 1};
    double frameRate = 0;
    QSize size;
    int rotation = 0;

    // The last frame at or before the latest request, and the one decoded after it.
    FramePtr current;
    FramePtr ahead;
    // Set once the decoder has handed out its last frame; frameAt then stops asking for more until
    // a seek clears it.
    bool drained = false;
    // Set when the end-of-stream packet has gone to the decoder, which accepts no further packets
    // until it is flushed.
    bool flushSent = false;
    int seeks = 0;
    int decoded = 0;

    ~Impl() { close(); }

    // Can run twice in a row: the FFmpeg calls accept null, and the pointers are null afterwards.
    // sws_freeContext takes its pointer by value, so `scaler` is cleared by hand. Path, error text
    // and the track's properties stay readable.
    void close()
    {
        current.reset();
        ahead.reset();
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
    }

    // Ends a failed open: closing leaves `format` null, so isOpen is false, while the error text
    // survives for errorString.
    bool fail(const QString& text)
    {
        error = text;
        close();
        return false;
    }

    bool sizeAllowed(int width, int height) const
    {
        // The product is taken in 64 bits, since 65536 x 65536 would not fit an int. This runs on
        // the size the container declares and again on each decoded frame, whose size can differ.
        return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
               qint64(width) * height <= limits.maxPixels;
    }

    bool open(const QString& file)
    {
        close();
        path = file;
        error.clear();
        AVDictionary* options = nullptr;
        // A local MP4 or QuickTime file only: no other demuxer sees the bytes,
        // and a container may not send the reader anywhere else.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
        const int opened = avformat_open_input(&format, file.toUtf8().constData(), nullptr, &options);
        // Opening takes out the options it used and leaves the others in the dictionary, which
        // still belongs to this function.
        av_dict_free(&options);
        if (opened < 0) {
            format = nullptr;
            return fail(QStringLiteral("cannot open %1: %2").arg(file, averror(opened)));
        }
        const int info = avformat_find_stream_info(format, nullptr);
        if (info < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(file, averror(info)));
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return fail(QStringLiteral("no video stream in %1").arg(file));
        // Lets the demuxer drop the packets of other streams, such as sound, before they are
        // handed out.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        AVStream* st = format->streams[stream];
        // Checked before a decoder exists, so a file that declares too large a picture is refused
        // without decoder buffers being set up.
        if (!sizeAllowed(st->codecpar->width, st->codecpar->height))
            return fail(QStringLiteral("video frame size %1x%2 not allowed")
                            .arg(st->codecpar->width)
                            .arg(st->codecpar->height));
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, st->codecpar) < 0)
            return fail(QStringLiteral("cannot set up the decoder"));
        // With one thread the decoder does not hold frames back for frame threading, so a request
        // needs fewer packets before its picture comes out.
        codec->thread_count = 1;
        const int codecOpened = avcodec_open2(codec, decoder, nullptr);
        if (codecOpened < 0)
            return fail(QStringLiteral("cannot open the decoder: %1").arg(averror(codecOpened)));
        packet = av_packet_alloc();
        if (!packet)
            return fail(QStringLiteral("out of memory"));

        timeBase = st->time_base;
        // Later conversions between seconds and ticks divide by these numbers.
        if (timeBase.num <= 0 || timeBase.den <= 0)
            return fail(QStringLiteral("video stream without a time base"));
        startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        AVRational rate = st->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = st->r_frame_rate;
        frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        // The inverted rate is one frame's length: 30 frames a second on a 1/15360 time base gives
        // 512 ticks.
        nominalFrameTicks = frameRate > 0 ? av_rescale_q(1, av_inv_q(rate), timeBase) : 0;
        // A time base of the form 1/n carries over exactly, with n as the timescale. Others are
        // converted to microseconds, and a track without a length takes the container's. Failing
        // all that, timescale 0 marks the duration as invalid.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && timeBase.num == 1)
            duration = MediaTime{st->duration, qint32(timeBase.den)};
        else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            duration = MediaTime{av_rescale_q(st->duration, timeBase, AVRational{1, 1000000}), 1000000};
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            duration = MediaTime{format->duration, AV_TIME_BASE};
        else
            duration = MediaTime{0, 0};
        size = QSize(st->codecpar->width, st->codecpar->height);
        rotation = rotationOf(st);
        seeks = 0;
        decoded = 0;
        drained = false;
        flushSent = false;
        return true;
    }

    qint64 ptsOf(const AVFrame* frame) const
    {
        // The best-effort value also covers frames whose own timestamp is missing or unreliable,
        // as FFmpeg works it out from the neighbouring ones.
        return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }

    qint64 ticksOf(const AVFrame* frame) const
    {
        return frame->pkt_duration > 0 ? frame->pkt_duration : nominalFrameTicks;
    }

    // The next frame from the decoder; none at the end of the stream or on an
    // error (with `error` set).
    FramePtr decodeNext(int& packets)
    {
        FramePtr frame(av_frame_alloc());
        if (!frame) {
            error = QStringLiteral("out of memory");
            return nullptr;
        }
        // Asks for a frame first and feeds a packet when the decoder wants more input. One packet
        // need not give one frame: decoders hold frames back to put them in display order.
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame.get());
            if (received == 0) {
                if (!sizeAllowed(frame->width, frame->height)) {
                    error = QStringLiteral("video frame size %1x%2 not allowed").arg(frame->width).arg(frame->height);
                    return nullptr;
                }
                ++decoded;
                return frame;
            }
            if (received == AVERROR_EOF) {
                drained = true;
                return nullptr;
            }
            if (received != AVERROR(EAGAIN)) {
                error = QStringLiteral("cannot decode %1: %2").arg(path, averror(received));
                return nullptr;
            }
            if (flushSent) {
                drained = true;
                return nullptr;
            }
            // The counter belongs to the whole request, as frameAt passes the same one to each
            // call, so it bounds the work even when many frames are passed over.
            if (++packets > limits.maxPacketsPerRequest) {
                error = QStringLiteral("too many packets for one frame in %1").arg(path);
                return nullptr;
            }
            int read = 0;
            // Leaves the loop with a packet of the video stream held, or with a negative code.
            // Skipped packets must be released before the next read reuses the structure.
            while ((read = av_read_frame(format, packet)) >= 0 && packet->stream_index != stream)
                av_packet_unref(packet);
            if (read < 0) {
                if (read != AVERROR_EOF) {
                    error = QStringLiteral("cannot read %1: %2").arg(path, averror(read));
                    return nullptr;
                }
                flushSent = true;
                // A null packet starts draining: the following receives return the frames still
                // held back, then end of file.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            const int sent = avcodec_send_packet(codec, packet);
            // The decoder keeps its own reference to the data, so the packet can be released
            // whatever the send returned.
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                error = QStringLiteral("cannot decode %1: %2").arg(path, averror(sent));
                return nullptr;
            }
        }
    }

    // True when the frames from the current decoder position reach `target`
    // no later than a seek would: no key frame lies between them but at most
    // the very next one.
    bool canDecodeForward(qint64 target) const
    {
        // The decoder cannot step back, so an earlier time needs a seek.
        if (!current || ptsOf(current.get()) > target)
            return false;
        const AVStream* st = format->streams[stream];
        const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(const_cast<AVStream*>(st), target,
                                                                         AVSEEK_FLAG_BACKWARD);
        // With the current frame at 0 lasting 512 ticks, a key frame at 512 still allows decoding
        // on, while one at 5120 makes a seek the shorter way. Without an index entry it decodes
        // on.
        return !key || key->timestamp <= ptsOf(current.get()) + ticksOf(current.get());
    }

    bool covers(const AVFrame* frame, qint64 target) const
    {
        const qint64 pts = ptsOf(frame);
        // A known next frame marks where this one ends, which holds for uneven frame rates too;
        // otherwise its own length decides. A frame at 512 lasting 512 ticks covers 512 to 1023.
        return pts <= target && (ahead ? ptsOf(ahead.get()) > target : target < pts + ticksOf(frame));
    }

    std::optional<QImage> frameAt(MediaTime time, QString* errorOut)
    {
        error.clear();
        // Puts in a general message when no step left a more exact one, so a failure carries a
        // text.
        auto failed = [&]() -> std::optional<QImage> {
            if (error.isEmpty())
                error = QStringLiteral("no frame at %1 s in %2").arg(time.seconds()).arg(path);
            if (errorOut)
                *errorOut = error;
            return std::nullopt;
        };
        if (!format || !codec) {
            error = QStringLiteral("no video open");
            return failed();
        }
        if (!time.isValid() || time.value < 0)
            time = MediaTime{0, 600};
        // Rounds down so that a time just short of a frame's start stays on the frame before:
        // 1/600 s on a 1/15360 time base is 25.6 ticks and becomes 25.
        const qint64 target =
            startPts + av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, timeBase, AV_ROUND_DOWN);

        // The kept frames serve when the current one covers the time, when decoding on is no
        // longer than seeking, or when the stream has ended and its last frame stands for all
        // later times.
        const bool reuse = current && (covers(current.get(), target) || canDecodeForward(target) ||
                                       (drained && !ahead && ptsOf(current.get()) <= target));
        if (!reuse) {
            current.reset();
            ahead.reset();
            ++seeks;
            // The backward flag lands on a key frame at or before the target, where decoding can
            // begin. If that fails, the start of the stream is tried, and the frames up to the
            // target are decoded through.
            const int sought = av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
            if (sought < 0 && av_seek_frame(format, stream, startPts, AVSEEK_FLAG_BACKWARD) < 0) {
                error = QStringLiteral("cannot seek in %1: %2").arg(path, averror(sought));
                return failed();
            }
            // Drops the frames and references from the old position and ends draining, which is
            // why both end flags are cleared with it.
            avcodec_flush_buffers(codec);
            drained = false;
            flushSent = false;
        }

        int packets = 0;
        // Moves forward frame by frame until one covers the target. With frames of 512 ticks at 0,
        // 512 and 1024 and a target of 700, a seek to 0 decodes the first two and stops, as 512
        // lasts until 1024.
        for (;;) {
            if (current && covers(current.get(), target))
                break;
            if (!ahead && !drained) {
                ahead = decodeNext(packets);
                // A missing frame with an empty error text means the stream ended, which is
                // handled below.
                if (!ahead && !error.isEmpty())
                    return failed();
            }
            if (!ahead) {
                // End of the stream: the last frame stays on.
                if (current)
                    break;
                return failed();
            }
            if (ptsOf(ahead.get()) <= target || !current) {
                // The move leaves `ahead` empty, so the next round judges this frame by its own
                // length or decodes another.
                current = std::move(ahead);
                if (ptsOf(current.get()) > target)
                    break; // a time before the first frame shows the first frame
                continue;
            }
            break;
        }
        return toImage(current.get(), failed);
    }

    template<typename Failed>
    std::optional<QImage> toImage(const AVFrame* frame, Failed& failed)
    {
        // Returns the same context while size and pixel format stay the same, and otherwise frees
        // it and makes a new one. Input and output sizes match, so only the pixel format changes.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                      frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            error = QStringLiteral("cannot convert the frame's pixel format");
            return failed();
        }
        // Convert with the matrix and range the frame is tagged with (our own
        // exports are BT.709); untagged frames keep swscale's default.
        if (frame->colorspace == AVCOL_SPC_BT709 || frame->color_range == AVCOL_RANGE_JPEG) {
            const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
            // Full range output is the 1 after the second table; brightness 0 and 1 << 16 for
            // contrast and saturation, which is 1.0 in 16.16 fixed point, leave the picture
            // unadjusted.
            sws_setColorspaceDetails(scaler, sws_getCoefficients(space), frame->color_range == AVCOL_RANGE_JPEG,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        // The converter writes whole blocks of pixels, past the end of a row
        // whose width is not a multiple of its block: every row gets room
        // for that, so the last one never writes beyond the buffer.
        const qsizetype stride = qsizetype((frame->width + 31) & ~31) * 4;
        // For a width of 1080 the row is rounded up to 1088 pixels, which is 4352 bytes.
        auto* buffer = static_cast<uchar*>(av_malloc(size_t(stride) * size_t(frame->height)));
        if (!buffer) {
            error = QStringLiteral("out of memory");
            return failed();
        }
        // The image takes over the buffer and frees it through the function given here when its
        // last copy goes, so it must not be freed below.
        QImage image(buffer, frame->width, frame->height, stride, QImage::Format_RGB32,
                     [](void* data) { av_free(data); }, buffer);
        uint8_t* planes[4] = {buffer, nullptr, nullptr, nullptr};
        int strides[4] = {int(stride), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        return image;
    }
};

VideoReader::VideoReader() : VideoReader(Limits{}) {}

VideoReader::VideoReader(Limits limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
VideoReader::~VideoReader() = default;

bool VideoReader::open(const QString& path)
{
    return d->open(path);
}

bool VideoReader::isOpen() const
{
    return d->format != nullptr;
}

void VideoReader::close()
{
    // A later frameAt then fails with "no video open" until a file is opened again.
    d->close();
}

const QString& VideoReader::path() const
{
    return d->path;
}

const QString& VideoReader::errorString() const
{
    return d->error;
}

MediaTime VideoReader::duration() const
{
    // Has timescale 0 when neither the track nor the container states a length.
    return d->duration;
}

double VideoReader::nominalFrameRate() const
{
    return d->frameRate;
}

QSize VideoReader::frameSize() const
{
    return d->size;
}

int VideoReader::rotation() const
{
    return d->rotation;
}

std::optional<QImage> VideoReader::frameAt(MediaTime time, QString* error)
{
    return d->frameAt(time, error);
}

int VideoReader::seekCount() const
{
    // Counts since the last successful open; a request served from the kept frames or by decoding
    // on adds nothing.
    return d->seeks;
}

int VideoReader::decodedFrameCount() const
{
    // Includes frames passed over on the way to a target, not just those returned.
    return d->decoded;
}

} // namespace platform::media
