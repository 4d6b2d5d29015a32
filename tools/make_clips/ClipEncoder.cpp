// FFmpeg encoding for the clip generator: RGB pictures to YUV 4:2:0, one
// encoder thread, the MP4 muxer in bit-exact mode (no creation times).
#include "ClipEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace clips {

namespace {

// Turns a run of pictures into an MP4 file through calls in a fixed order: open, addFrame for each
// picture, then finish. open sets up the muxer and encoder and writes the header; addFrame
// converts a picture into one reused frame, sends it and writes out whatever packets are ready;
// finish drains the encoder, writes the trailer and frees it all. The FFmpeg objects and the frame
// count live in Impl, whose fail stores the text that errorString returns.
QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Gives null when FFmpeg has neither encoder. encoderName and open both ask here, so the name
// reported is that of the encoder used.
const AVCodec* chosenEncoder()
{
    if (const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264))
        return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

} // namespace

struct ClipEncoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // Counts frames; as the codec's time base is one frame, it is also the next timestamp.
    qint64 nextPts = 0;
    bool headerWritten = false;
    QString error;

    ~Impl() { release(); }

    // Can follow a half-done open, or run twice, since the pointers it frees end up null. The file
    // is closed before the format context goes, as freeing the context doesn't close it. The error
    // text is kept for the caller to read.
    void release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
    }

    bool fail(const QString& text)
    {
        error = text;
        return false;
    }

    // Writes the packets the encoder has ready. EAGAIN means it wants another frame and
    // AVERROR_EOF that a flush is complete, so both end the loop as success.
    bool writePackets()
    {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return fail(QStringLiteral("encoding failed: %1").arg(averror(received)));
            // The muxer may have changed the stream's time base when the header was written, so
            // timestamps are converted: at 25 frames per second and 12800 ticks, frame 3 becomes
            // 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0)
                return fail(QStringLiteral("writing failed: %1").arg(averror(written)));
        }
    }
};

ClipEncoder::ClipEncoder() : d(std::make_unique<Impl>()) {}

ClipEncoder::~ClipEncoder() = default;

QString ClipEncoder::encoderName()
{
    const AVCodec* encoder = chosenEncoder();
    return encoder ? QString::fromLatin1(encoder->name) : QString();
}

bool ClipEncoder::open(const QString& path, int width, int height, int framesPerSecond, int keyFrameInterval)
{
    d->release();
    d->nextPts = 0;
    d->headerWritten = false;
    const AVCodec* encoder = chosenEncoder();
    if (!encoder)
        return d->fail(QStringLiteral("no H.264 or MPEG-4 encoder"));
    const QByteArray file = path.toUtf8();
    if (avformat_alloc_output_context2(&d->format, nullptr, "mp4", file.constData()) < 0 || !d->format)
        return d->fail(QStringLiteral("cannot make an MP4 file"));
    d->format->flags |= AVFMT_FLAG_BITEXACT;
    d->stream = avformat_new_stream(d->format, nullptr);
    d->codec = avcodec_alloc_context3(encoder);
    if (!d->stream || !d->codec)
        return d->fail(QStringLiteral("out of memory"));
    d->codec->width = width;
    d->codec->height = height;
    d->codec->pix_fmt = AV_PIX_FMT_YUV420P;
    d->codec->time_base = AVRational{1, framesPerSecond};
    d->codec->framerate = AVRational{framesPerSecond, 1};
    d->codec->gop_size = keyFrameInterval;
    d->codec->max_b_frames = 0;
    d->codec->thread_count = 1;
    d->codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // Has to be set before the encoder opens: it then puts its stream headers in extradata, which
    // avcodec_parameters_from_context copies for the MP4 header.
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        d->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(d->codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(d->codec->priv_data, "crf", "23", 0);
        // With scene-cut detection off, a sudden change of picture starts no extra key frame, so
        // they come at the interval given: with 25, at frames 0, 25, 50.
        av_opt_set(d->codec->priv_data, "x264-params", "keyint_min=1:scenecut=0", 0);
    } else {
        d->codec->bit_rate = 4000000;
    }
    const int opened = avcodec_open2(d->codec, encoder, nullptr);
    if (opened < 0)
        return d->fail(QStringLiteral("cannot open the encoder: %1").arg(averror(opened)));
    if (avcodec_parameters_from_context(d->stream->codecpar, d->codec) < 0)
        return d->fail(QStringLiteral("cannot set the stream parameters"));
    d->stream->time_base = d->codec->time_base;
    d->stream->avg_frame_rate = d->codec->framerate;
    // The file is opened only now, so a failure in the encoder set-up leaves an existing file at
    // the path untouched.
    const int io = avio_open(&d->format->pb, file.constData(), AVIO_FLAG_WRITE);
    if (io < 0)
        return d->fail(QStringLiteral("cannot write %1: %2").arg(path, averror(io)));
    AVDictionary* options = nullptr;
    // A track time base of 12800 ticks per second for 25 frames, as usual for MP4.
    av_dict_set(&options, "video_track_timescale", QByteArray::number(framesPerSecond * 512).constData(), 0);
    const int header = avformat_write_header(d->format, &options);
    av_dict_free(&options);
    if (header < 0)
        return d->fail(QStringLiteral("cannot write the header: %1").arg(averror(header)));
    d->headerWritten = true;
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->packet)
        return d->fail(QStringLiteral("out of memory"));
    d->frame->format = d->codec->pix_fmt;
    d->frame->width = width;
    d->frame->height = height;
    if (av_frame_get_buffer(d->frame, 0) < 0)
        return d->fail(QStringLiteral("out of memory"));
    return true;
}

bool ClipEncoder::addFrame(const QImage& picture)
{
    if (!d->codec || !d->headerWritten)
        return d->fail(QStringLiteral("no clip open"));
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.width() != d->codec->width || rgb.height() != d->codec->height)
        rgb = rgb.scaled(d->codec->width, d->codec->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The encoder may still hold the last frame's buffer; in that case this gives the frame a
    // fresh one, so sws_scale doesn't overwrite a picture not yet encoded.
    if (av_frame_make_writable(d->frame) < 0)
        return d->fail(QStringLiteral("out of memory"));
    // RGB32 lies in memory as B, G, R, A bytes on a little-endian machine, hence BGRA. The picture
    // has the clip's size by now, so the cached context serves again from the second frame on.
    d->scaler = sws_getCachedContext(d->scaler, rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, d->codec->width,
                                     d->codec->height, d->codec->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                     nullptr, nullptr);
    if (!d->scaler)
        return d->fail(QStringLiteral("cannot convert the picture"));
    const uint8_t* planes[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
    sws_scale(d->scaler, planes, strides, 0, rgb.height(), d->frame->data, d->frame->linesize);
    d->frame->pts = d->nextPts++;
    const int sent = avcodec_send_frame(d->codec, d->frame);
    if (sent < 0)
        return d->fail(QStringLiteral("encoding failed: %1").arg(averror(sent)));
    return d->writePackets();
}

bool ClipEncoder::finish()
{
    if (!d->codec || !d->headerWritten)
        return d->fail(QStringLiteral("no clip open"));
    // A null frame starts the flush, which brings out frames the encoder was holding back.
    avcodec_send_frame(d->codec, nullptr);
    const bool drained = d->writePackets();
    const int trailer = av_write_trailer(d->format);
    d->headerWritten = false;
    // Released before either result is looked at, so the file is closed on failure too; a drain
    // error has already stored its text.
    d->release();
    if (!drained)
        return false;
    if (trailer < 0)
        return d->fail(QStringLiteral("cannot finish the file: %1").arg(averror(trailer)));
    return true;
}

// The text stays until another failure replaces it; a success doesn't clear it.
const QString& ClipEncoder::errorString() const
{
    return d->error;
}

} // namespace clips
