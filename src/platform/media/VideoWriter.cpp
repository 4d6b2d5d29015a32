// H.264 writing with FFmpeg: premultiplied BGRA pictures are converted to
// limited-range BT.709 YUV 4:2:0 by swscale and encoded by libx264. The file
// is written under a temporary name beside the target and renamed over it
// when it is complete, so an earlier export stays readable until then.
#include "platform/media/VideoWriter.h"

#include "platform/media/VideoReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

// av_strerror fills the buffer even for a code it doesn't know, with a generic text that holds the
// number, so the result is never empty.
QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Each call hands out a fresh copy of the defaults in the header, so changing the returned value
// has no effect on a writer.
VideoWriter::EncoderSettings VideoWriter::encoderSettings()
{
    return EncoderSettings{};
}

// Holds everything one export needs. headerWritten marks the open state: it turns true as the last
// step of open() and false again in release(), and encode() and finish() refuse to work without
// it. The canvas, the frame count and the error text outlive release(), so they can still be read
// after the file is closed.
struct VideoWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    QImage canvas;
    QString path;
    QString partPath;
    QString error;
    // Starting at -1 makes 0 the lowest time the first frame may carry.
    qint64 lastPts = -1;
    int frames = 0;
    bool headerWritten = false;

    // A writer destroyed before finish() takes its partial file with it.
    ~Impl() { release(true); }

    // Frees whatever exists so far, so it can run at any stage of open() and more than once: the
    // pointers are reset and the FFmpeg calls accept null. With removePart the temporary file is
    // deleted too.
    void release(bool removePart)
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            // avformat_free_context doesn't close the output, so that has to happen first, and
            // also before the file is removed, since Windows won't delete an open file.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        // The stream belongs to the format context and went with it; only the pointer is left to
        // clear.
        stream = nullptr;
        headerWritten = false;
        if (removePart && !partPath.isEmpty())
            QFile::remove(partPath);
        partPath.clear();
    }

    // Ends the export on any error: the resources and the partial file go, and a new open() is
    // needed to go on. It returns false so that callers can return its result directly. Messages
    // that quote partPath are built before release() clears it.
    bool fail(const QString& text)
    {
        error = text;
        release(true);
        return false;
    }

    // Moves every packet the encoder has ready into the file. One frame sent may yield no packet
    // or several, because the encoder holds frames back to reorder and compress them.
    bool writePackets()
    {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, the normal end after a frame; EOF means
            // it is fully drained, which follows the null frame sent by finish().
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return fail(QStringLiteral("encoding failed: %1").arg(averror(received)));
            // The encoder counts in 1/frameRate, but the muxer may choose another time base when
            // the header is written. At 30 frames per second and a stream base of 1/15360, tick 3
            // becomes 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so the loop can
            // reuse it without an unref.
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0)
                return fail(QStringLiteral("writing failed: %1").arg(averror(written)));
        }
    }

    // Takes a bare pointer and stride, so the caller must make sure that the picture has the
    // output size and four bytes per pixel in B, G, R, A order.
    bool encode(const uchar* bits, qsizetype bytesPerLine, qint64 pts)
    {
        if (!headerWritten)
            return fail(QStringLiteral("no video open"));
        // Equal times are refused as well: after 5, the next may be 6 or 9 but not 5. The refusal
        // goes through fail() and so ends the whole export.
        if (pts <= lastPts)
            return fail(QStringLiteral("presentation times must increase"));
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a buffer of its own in that case; without it the conversion below would overwrite
        // a picture waiting to be encoded.
        if (av_frame_make_writable(frame) < 0)
            return fail(QStringLiteral("out of memory"));
        const uint8_t* planes[4] = {bits, nullptr, nullptr, nullptr};
        const int strides[4] = {int(bytesPerLine), 0, 0, 0};
        sws_scale(scaler, planes, strides, 0, codec->height, frame->data, frame->linesize);
        frame->pts = pts;
        lastPts = pts;
        const int sent = avcodec_send_frame(codec, frame);
        if (sent < 0)
            return fail(QStringLiteral("encoding failed: %1").arg(averror(sent)));
        ++frames;
        return writePackets();
    }
};

VideoWriter::VideoWriter() : d(std::make_unique<Impl>()) {}

VideoWriter::~VideoWriter() = default;

// Sets up encoder, scaler, buffers and file in that order, and creates the file late, so that a
// bad size or a missing encoder leaves no file behind. An export still running is dropped first,
// along with its partial file.
bool VideoWriter::open(const QString& path, int width, int height, int frameRate, const char* container)
{
    d->release(true);
    d->error.clear();
    d->lastPts = -1;
    d->frames = 0;
    d->path = path;
    // 4:2:0 stores one colour sample for each 2 x 2 block of pixels, so 1920 x 1080 passes and
    // 1919 x 1080 doesn't.
    if (width <= 0 || height <= 0 || width % 2 || height % 2)
        return d->fail(QStringLiteral("frame size %1 x %2 is not even").arg(width).arg(height));
    // Nothing is written that the program's own reader would refuse.
    const VideoReader::Limits readable;
    // Both limits matter: 8192 x 8192 passes the side test but has 67,108,864 pixels, above the
    // 35,389,440 allowed.
    if (width > readable.maxSide || height > readable.maxSide || qint64(width) * height > readable.maxPixels)
        return d->fail(QStringLiteral("frame size %1 x %2 is larger than a video can be read back").arg(width).arg(height));
    if (frameRate <= 0)
        return d->fail(QStringLiteral("frame rate %1 is not positive").arg(frameRate));
    // The encoder's progress lines are not ours to print.
    static const bool quiet = [] {
        // Runs once per process, as the initialiser of a static. The level is global to FFmpeg, so
        // it is only ever lowered here; a quieter setting made elsewhere stays.
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(quiet);
    const EncoderSettings settings = encoderSettings();
    const AVCodec* encoder = avcodec_find_encoder_by_name(settings.encoder);
    if (!encoder)
        return d->fail(QStringLiteral("no %1 encoder").arg(QString::fromLatin1(settings.encoder)));

    d->partPath = path + QStringLiteral(".writing");
    const QByteArray file = d->partPath.toUtf8();
    // The muxer is chosen by the container name, because the ".writing" ending tells FFmpeg
    // nothing about the format.
    if (avformat_alloc_output_context2(&d->format, nullptr, container, file.constData()) < 0 || !d->format)
        return d->fail(QStringLiteral("cannot make a %1 file").arg(QString::fromLatin1(container)));
    d->stream = avformat_new_stream(d->format, nullptr);
    d->codec = avcodec_alloc_context3(encoder);
    if (!d->stream || !d->codec)
        return d->fail(QStringLiteral("out of memory"));
    AVCodecContext* c = d->codec;
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one nominal frame: at 30 frames per second, a pts of 45 is shown at 1.5 seconds.
    c->time_base = AVRational{1, frameRate};
    c->framerate = AVRational{frameRate, 1};
    c->thread_count = settings.threads;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // Such containers keep the H.264 parameter sets in the file's header, not in the packets. The
    // flag must be set before the encoder is opened.
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These are libx264's own options, which are read when the encoder opens, so they have to be
    // set before avcodec_open2.
    av_opt_set(c->priv_data, "profile", settings.profile, 0);
    av_opt_set(c->priv_data, "preset", settings.preset, 0);
    av_opt_set(c->priv_data, "crf", QByteArray::number(settings.crf).constData(), 0);
    const int opened = avcodec_open2(c, encoder, nullptr);
    if (opened < 0)
        return d->fail(QStringLiteral("cannot open the encoder: %1").arg(averror(opened)));
    // Copied after opening, because only then does the context hold the extradata that the header
    // needs.
    if (avcodec_parameters_from_context(d->stream->codecpar, c) < 0)
        return d->fail(QStringLiteral("cannot set the stream parameters"));
    d->stream->time_base = c->time_base;
    d->stream->avg_frame_rate = c->framerate;

    // Input and output sizes are equal, so only the pixel format changes. BGRA names the byte
    // order in memory, which is how Qt's 32-bit ARGB words lie on a little-endian machine.
    d->scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                               nullptr, nullptr, nullptr);
    if (!d->scaler)
        return d->fail(QStringLiteral("cannot convert pictures to YUV"));
    // Full-range RGB in, limited-range BT.709 out, matching the stream's tags.
    sws_setColorspaceDetails(d->scaler, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709),
                             0, 0, 1 << 16, 1 << 16);

    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->packet)
        return d->fail(QStringLiteral("out of memory"));
    // av_frame_get_buffer works out its allocation from the format and size, so these come first.
    d->frame->format = c->pix_fmt;
    d->frame->width = width;
    d->frame->height = height;
    d->frame->colorspace = c->colorspace;
    d->frame->color_range = c->color_range;
    if (av_frame_get_buffer(d->frame, 0) < 0)
        return d->fail(QStringLiteral("out of memory"));
    // The pixels start uninitialised and are not cleared between frames, so a caller has to paint
    // the whole area each time.
    d->canvas = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (d->canvas.isNull())
        return d->fail(QStringLiteral("out of memory"));

    QDir().mkpath(QFileInfo(path).absolutePath());
    const int io = avio_open(&d->format->pb, file.constData(), AVIO_FLAG_WRITE);
    if (io < 0)
        return d->fail(QStringLiteral("cannot write %1: %2").arg(d->partPath, averror(io)));
    AVDictionary* options = nullptr;
    // With this option the muxer makes a second pass when the trailer is written, so finish() can
    // take noticeably longer on a large file.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(d->format, &options);
    // avformat_write_header leaves the options it didn't use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (header < 0)
        return d->fail(QStringLiteral("cannot write the header: %1").arg(averror(header)));
    d->headerWritten = true;
    return true;
}

bool VideoWriter::isOpen() const
{
    return d->headerWritten;
}

QImage& VideoWriter::canvas()
{
    return d->canvas;
}

bool VideoWriter::appendCanvas(qint64 pts)
{
    return d->encode(d->canvas.constBits(), d->canvas.bytesPerLine(), pts);
}

bool VideoWriter::append(const QImage& frame, qint64 pts)
{
    if (!d->headerWritten)
        return d->fail(QStringLiteral("no video open"));
    // encode() can't see the picture's size; a smaller one would make the scaler read past its
    // end.
    if (frame.width() != d->codec->width || frame.height() != d->codec->height)
        return d->fail(QStringLiteral("a frame of %1 x %2 in a video of %3 x %4")
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(d->codec->width)
                           .arg(d->codec->height));
    // Both formats share the same memory layout, and the fourth byte doesn't reach the YUV output,
    // so no copy is needed.
    if (frame.format() == QImage::Format_ARGB32_Premultiplied || frame.format() == QImage::Format_RGB32)
        return d->encode(frame.constBits(), frame.bytesPerLine(), pts);
    // The converted copy must live until encode() returns, which reads straight from its memory.
    const QImage converted = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return d->encode(converted.constBits(), converted.bytesPerLine(), pts);
}

// The order is fixed: drain the encoder, write the trailer, close the file, then move it to its
// final name.
bool VideoWriter::finish()
{
    if (!d->headerWritten)
        return d->fail(QStringLiteral("no video open"));
    // A null frame tells the encoder that no more input comes, so writePackets() then runs on to
    // EOF and gets the frames held back.
    avcodec_send_frame(d->codec, nullptr);
    if (!d->writePackets())
        return false;
    const int trailer = av_write_trailer(d->format);
    if (trailer < 0)
        return d->fail(QStringLiteral("cannot finish the file: %1").arg(averror(trailer)));
    // release() clears partPath, so the name is kept here for the rename.
    const QString part = d->partPath;
    d->partPath.clear();
    d->release(false);
    // QFile::rename doesn't replace an existing file, so the earlier one has to go first.
    QFile::remove(d->path);
    if (!QFile::rename(part, d->path)) {
        QFile::remove(part);
        d->error = QStringLiteral("cannot move the finished video to %1").arg(d->path);
        return false;
    }
    return true;
}

void VideoWriter::cancel()
{
    // Harmless when nothing is open. The error text and the frame count stay as they were until
    // the next open().
    d->release(true);
}

int VideoWriter::width() const
{
    return d->canvas.width();
}

int VideoWriter::height() const
{
    return d->canvas.height();
}

int VideoWriter::framesWritten() const
{
    // Counts the pictures the encoder accepted, not the packets that have reached the file.
    return d->frames;
}

const QString& VideoWriter::errorString() const
{
    return d->error;
}

} // namespace platform::media
