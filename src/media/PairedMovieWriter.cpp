// Stream copy with libavformat. Video and audio each come from their own
// demuxer (the same file opened twice when both come from one file) and are
// interleaved by decoding time before the QuickTime muxer sees them.
#include "media/PairedMovieWriter.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <memory>
#include <vector>

namespace media {

namespace {

QString averror(int code)
{
    // Zeroed and of FFmpeg's own maximum size; av_strerror fills in a generic message even for a
    // code it does not know.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct InputCloser {
    // avformat_close_input closes the file as well as freeing the context. It wants the address of
    // a pointer, which the by-value parameter provides.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Whether the container's header already told everything a stream copy
// needs: each stream's codec and its picture size or sample format. A
// QuickTime or MP4 header does; then the stream probe, which decodes the
// first frames of each stream, is skipped.
bool headerDescribesStreams(const AVFormatContext* format)
{
    // Some containers announce their streams only as packets arrive; an empty list therefore calls
    // for the probe.
    if (format->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        // Applies to streams of every type, so a data track with an unrecognised codec also leads
        // to the probe, even if it will not be copied.
        if (p->codec_id == AV_CODEC_ID_NONE)
            return false;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || p->height <= 0))
            return false;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0))
            return false;
    }
    return true;
}

// Returns a null pointer on failure and fills `error` when one is given; callers that need no
// reason pass nullptr.
InputPtr openInput(const QString& path, QString* error)
{
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close on
    // that path.
    const int opened = avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr);
    if (opened < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, averror(opened));
        return nullptr;
    }
    // Owned before the probe, so a failed probe closes the file on return.
    InputPtr input(format);
    if (headerDescribesStreams(format))
        return input;
    const int found = avformat_find_stream_info(format, nullptr);
    if (found < 0) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, averror(found));
        return nullptr;
    }
    return input;
}

// One stream being copied: its demuxer, stream and the next packet.
struct Lane {
    InputPtr input;
    int stream = -1;
    // Belongs to the output context, not to the lane.
    AVStream* output = nullptr;
    PacketPtr pending{av_packet_alloc()};
    bool hasPending = false;
    bool ended = false;

    // Advances to the lane's next packet and skips those of other streams. Nothing is lost by
    // skipping, since each lane has a demuxer of its own. Any negative read result ends the lane
    // for good.
    bool pull()
    {
        hasPending = false;
        while (!ended) {
            // av_read_frame does not release what the packet held before, so a skipped packet
            // would leak without this.
            av_packet_unref(pending.get());
            const int read = av_read_frame(input.get(), pending.get());
            if (read < 0) {
                ended = true;
                return false;
            }
            if (pending->stream_index == stream) {
                hasPending = true;
                return true;
            }
        }
        return false;
    }
    // Seconds make lanes with different time bases comparable: 3003 ticks of 1/30000 are 0.1001 s,
    // just after 4410 ticks of 1/44100 at 0.1 s. Decoding time comes first because presentation
    // times may run out of order. A packet with neither counts as 0. Call it only while a packet
    // is pending.
    double nextTime() const
    {
        const AVStream* st = input->streams[stream];
        const int64_t t = pending->dts != AV_NOPTS_VALUE ? pending->dts : pending->pts;
        return t == AV_NOPTS_VALUE ? 0.0 : double(t) * av_q2d(st->time_base);
    }
};

struct OutputCloser {
    void operator()(AVFormatContext* format) const
    {
        // Freeing the context does not close its file, so that is done first. The pointer is still
        // null if writing stopped before the file was opened.
        if (format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

} // namespace

// Copies packets without decoding them, merging the lanes by time. Once the output file is open, a
// failure closes and deletes it, so false leaves no partial movie behind.
bool PairedMovieWriter::write(const Source& source, const QString& destination, const QString& identifier,
                              const std::function<void(int)>& progress, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    std::vector<Lane> lanes;
    {
        Lane video;
        video.input = openInput(source.videoPath, error);
        if (!video.input)
            return false;
        video.stream = av_find_best_stream(video.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video.stream < 0)
            return fail(QStringLiteral("no video stream in %1").arg(source.videoPath));
        // The video lane has to go in first: the packet count below recognises video by its place
        // at the front.
        lanes.push_back(std::move(video));
    }
    if (!source.audioPath.isEmpty()) {
        Lane audio;
        // Sound is optional. A failure to open it goes to a throwaway string, so a movie written
        // without sound does not leave an error with the caller.
        QString ignored;
        audio.input = openInput(source.audioPath, &ignored);
        if (audio.input) {
            audio.stream = av_find_best_stream(audio.input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (audio.stream >= 0)
                lanes.push_back(std::move(audio));
        }
    }

    AVFormatContext* raw = nullptr;
    const QByteArray file = destination.toUtf8();
    if (avformat_alloc_output_context2(&raw, nullptr, "mov", file.constData()) < 0 || !raw)
        return fail(QStringLiteral("cannot make a QuickTime file"));
    std::unique_ptr<AVFormatContext, OutputCloser> output(raw);
    for (Lane& lane : lanes) {
        const AVStream* in = lane.input->streams[lane.stream];
        lane.output = avformat_new_stream(output.get(), nullptr);
        if (!lane.output || avcodec_parameters_copy(lane.output->codecpar, in->codecpar) < 0)
            return fail(QStringLiteral("cannot copy a stream"));
        // The tag belongs to the source container and may not be valid in QuickTime; zero lets the
        // muxer choose its own.
        lane.output->codecpar->codec_tag = 0;
        lane.output->time_base = in->time_base;
        lane.output->avg_frame_rate = in->avg_frame_rate;
        lane.output->r_frame_rate = in->r_frame_rate;
    }
    av_dict_set(&output->metadata, "com.apple.quicktime.content.identifier", identifier.toUtf8().constData(), 0);
    const int io = avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE);
    if (io < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(destination, averror(io)));
    AVDictionary* options = nullptr;
    // The identifier's key is not one of the muxer's standard names, and without this flag it
    // would not be written.
    av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0) {
        // Closes the file before deleting it, since some systems refuse to remove an open file.
        output.reset();
        QFile::remove(destination);
        return fail(QStringLiteral("cannot write the header: %1").arg(averror(header)));
    }

    for (Lane& lane : lanes)
        lane.pull();
    int videoPackets = 0;
    for (;;) {
        Lane* next = nullptr;
        // Picks the earliest pending packet. The strict comparison gives a tie to the lane added
        // first, the video, and the loop ends when no lane has a packet left.
        for (Lane& lane : lanes)
            if (lane.hasPending && (!next || lane.nextTime() < next->nextTime()))
                next = &lane;
        if (!next)
            break;
        AVPacket* packet = next->pending.get();
        // Writing the header may have changed the output's time base from the one suggested above,
        // so the stream's current value is used.
        av_packet_rescale_ts(packet, next->input->streams[next->stream]->time_base, next->output->time_base);
        packet->stream_index = next->output->index;
        // The byte position refers to the source file and means nothing in the new one; -1 marks
        // it unknown.
        packet->pos = -1;
        const bool isVideo = next == &lanes.front();
        // Takes over the packet's data and leaves the packet blank, which is why the lane can
        // refill the same one in pull().
        const int written = av_interleaved_write_frame(output.get(), packet);
        if (written < 0) {
            output.reset();
            QFile::remove(destination);
            return fail(QStringLiteral("writing failed: %1").arg(averror(written)));
        }
        if (isVideo) {
            ++videoPackets;
            if (progress)
                progress(videoPackets);
        }
        next->pull();
    }
    // Writes the index that makes the file playable, so it must come before the output is closed.
    const int trailer = av_write_trailer(output.get());
    output.reset();
    // A movie whose video lane delivered no packet is a failure too, even if the trailer was
    // written.
    if (trailer < 0 || videoPackets == 0) {
        QFile::remove(destination);
        return fail(trailer < 0 ? QStringLiteral("cannot finish the movie: %1").arg(averror(trailer))
                                : QStringLiteral("the video stream holds no frames"));
    }
    return true;
}

// Gives FFmpeg's short name, such as "h264", which tagVideo compares against. A file that cannot
// be opened and one without video both give an empty string.
QString PairedMovieWriter::videoCodecName(const QString& path)
{
    const InputPtr input = openInput(path, nullptr);
    if (!input)
        return {};
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return stream < 0 ? QString() : QString::fromLatin1(avcodec_get_name(input->streams[stream]->codecpar->codec_id));
}

int PairedMovieWriter::countVideoPackets(const QString& path)
{
    const InputPtr input = openInput(path, nullptr);
    if (!input)
        return 0;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return 0;
    PacketPtr packet(av_packet_alloc());
    int count = 0;
    // Packets are counted without decoding, and each one is released, including those of other
    // streams.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream)
            ++count;
        av_packet_unref(packet.get());
    }
    return count;
}

// Reads the container-level key that write() sets. A missing key gives none, whereas a key with an
// empty value gives an empty string.
std::optional<QString> PairedMovieWriter::contentIdentifier(const QString& path)
{
    const InputPtr input = openInput(path, nullptr);
    if (!input)
        return std::nullopt;
    const AVDictionaryEntry* entry = av_dict_get(input->metadata, "com.apple.quicktime.content.identifier", nullptr, 0);
    if (!entry)
        return std::nullopt;
    return QString::fromUtf8(entry->value);
}

} // namespace media
