// The still-image-time track of a paired movie: a timed-metadata track (a
// 'mebx' sample entry with one key, "com.apple.quicktime.still-image-time" in
// the 'mdta' key space, of the 8-bit signed integer type) holding one sample
// of value 0, placed by the track's edit list over the moment the still shows.
//
// FFmpeg's QuickTime muxer cannot write such a track, so it is appended to a
// finished movie here: the sample goes into a new 'mdat' and the movie box is
// rewritten at the end of the file with one more 'trak'. Existing media data
// does not move, so the other tracks' chunk offsets stay valid.
//
// Both directions parse the file's boxes with every size checked against its
// parent and the file (32- and 64-bit box sizes, 'stco' and 'co64').
#pragma once

#include "platform/media/MediaTime.h"

#include <QString>

#include <optional>

namespace media {

struct StillImageTime {
    platform::media::MediaTime start;
    platform::media::MediaTime duration;
};

class StillImageTimeTrack {
public:
    // Appends the track to the QuickTime or MP4 file at `path`; `start` and
    // `duration` share one timescale, which becomes the track's own.
    static bool append(const QString& path, platform::media::MediaTime start, platform::media::MediaTime duration,
                       QString* error = nullptr);
    // The time range of the first sample holding the still-image-time key,
    // in its track's timescale; none when the file has no such track or
    // cannot be read.
    static std::optional<StillImageTime> read(const QString& path, QString* error = nullptr);

    // Largest movie box either direction loads into memory.
    static constexpr qint64 maxMovieBoxSize = 64LL * 1024 * 1024;
};

} // namespace media
