// Writes the movie half of a paired photo: a QuickTime file holding the
// source's first video stream and first audio stream, copied packet by packet,
// with the pair's identifier as the movie's "com.apple.quicktime.content.identifier"
// metadata (in the 'mdta' key space). The movie index is written last, after
// the media data, so a timed-metadata track can be appended afterwards.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace media {

class PairedMovieWriter {
public:
    struct Source {
        QString videoPath;  // the first video stream is taken from here
        QString audioPath;  // the first audio stream (if any) from here; may equal videoPath
    };

    // `progress` gets the count of video packets written so far.
    static bool write(const Source& source, const QString& destination, const QString& identifier,
                      const std::function<void(int)>& progress, QString* error = nullptr);

    // The video codec of the file's first video stream ("h264", ...), empty when none.
    static QString videoCodecName(const QString& path);
    // The number of packets of the first video stream, read through (0 when none).
    static int countVideoPackets(const QString& path);
    // The movie's content identifier metadata, when it has one.
    static std::optional<QString> contentIdentifier(const QString& path);
};

} // namespace media
