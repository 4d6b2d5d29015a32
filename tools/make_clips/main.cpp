// make_clips <output folder> <stamp file>: writes every clip of Clips.cpp
// into the folder (each to a temporary name, then renamed), then the stamp.
#include "Clips.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

// Returns 2 for wrong arguments and 1 for a failure. The first failing clip ends the run; clips
// already renamed stay in place.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_clips <output folder> <stamp file>\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_clips: cannot make %s\n", argv[1]);
        return 1;
    }
    for (const clips::Clip& clip : clips::allClips()) {
        const QString target = QDir(folder).filePath(clip.name);
        // The partial file sits beside its target, so the rename stays within one folder, and a
        // failed encode leaves an existing target untouched.
        const QString partial = target + QStringLiteral(".part.mp4");
        const QString error = clips::writeClip(clip, partial);
        if (!error.isEmpty()) {
            QFile::remove(partial);
            std::fprintf(stderr, "make_clips: %s: %s\n", qPrintable(clip.name), qPrintable(error));
            return 1;
        }
        // QFile::rename does not overwrite, so an existing target has to go first.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            std::fprintf(stderr, "make_clips: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    // Written last, so a fresh stamp means all clips are in place.
    QFile stamp(QString::fromLocal8Bit(argv[2]));
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream(&stamp) << "clips\n";
    return 0;
}
