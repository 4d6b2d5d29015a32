// Makes a paired photo: a JPEG and a QuickTime movie that share one asset
// identifier. The JPEG carries it in its maker notes (key 17 of the maker-note
// dictionary), the movie as its content identifier; the movie also gets a
// timed-metadata track marking the moment of the still. A pair is checked
// (same identifier in both, the still-time track present) before it is
// handed out, and can be saved to the photo library as one asset.
//
// The maker works in a folder of its own inside the caches folder. Making a
// pair runs on the caller's queue (the export uses `workQueue`); every
// completion of `makePair` arrives on the main queue.
#pragma once

#include "media/StillImageTimeTrack.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace media {

// The two files of a pair.
struct LivePhotoResources {
    QString pairedImage;  // the JPEG
    QString pairedVideo;  // the movie
};

// A pair that passed the check.
struct LivePhotoObject {
    QString identifier;
    LivePhotoResources resources;
    StillImageTime stillTime;
};

class LivePhoto {
public:
    using Completion = std::function<void(std::optional<LivePhotoObject>, std::optional<LivePhotoResources>)>;

    static LivePhoto& shared();
    // Drops the shared maker (tests, between service sets).
    static void resetShared();

    // Runs `task` on the maker's work queue (a global queue).
    static void workQueue(std::function<void()> task);

    // Makes the tagged pair from `stillImage` (or, without one, the frame at
    // the video's still time or middle) and `video`.
    static void makePair(const std::optional<QString>& stillImage, const QString& video,
                         std::function<void(double)> progress, Completion completion);

    // Adds the pair to the photo library as one asset of two resources (the
    // paired video first, then the photo); the completion runs on a global queue.
    static void savePair(const LivePhotoResources& pair, std::function<void(bool)> completion);

    // The maker's working folder, made on first use; empty when the caches
    // folder is unusable.
    QString cacheDirectory();

    // The steps of making a pair.
    std::optional<QString> stillFromVideo(const QString& video);
    static std::optional<QImage> frameImage(const QString& video, double position);
    static std::optional<QString> tagImage(const QString& identifier, const QString& source,
                                           const QString& destination);
    // Copies the video (re-encoding it to H.264 first when it is not) into a
    // tagged movie; none on failure.
    std::optional<QString> tagVideo(const QString& identifier, const QString& source, const QString& destination,
                                     const std::function<void(double)>& progress);
    // Duration x nominal frame rate, or (exact) the frames counted.
    static int estimatedFrameCount(const QString& video, bool exact = false);
    // One frame's length at `position` of the video's duration, in the
    // duration's timescale; none when the video has no frames.
    static std::optional<StillImageTime> stillTimeRange(const QString& video, int frameTotal, double position);
    static std::optional<StillImageTime> readStillImageTime(const QString& video);
    // Checks a finished pair and hands the object to `completion` on the main queue.
    static void requestLivePhoto(const LivePhotoResources& pair, const Completion& completion);

    // The maker-note block holding `identifier` under key 17, and back.
    static QByteArray makerNote(const QString& identifier);
    static std::optional<QString> makerNoteIdentifier(const QByteArray& makerNote);
    // The identifier in a JPEG's maker notes.
    static std::optional<QString> imageIdentifier(const QString& jpeg);

private:
    QMutex mutex_;
    QString cacheDirectory_;
    bool cacheDirectoryMade_ = false;
};

} // namespace media
