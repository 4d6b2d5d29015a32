// Writes pictures as an endlessly looping animated GIF (NETSCAPE2.0 loop
// count 0). Each frame gets its own palette of up to 256 colours, made by
// median cut; frames are quantized and encoded in parallel and written
// in order, each shown for the same delay. The file appears whole or not at
// all (it is written under a temporary name and renamed).
#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace platform::media {

class GifWriter {
public:
    struct Options {
        // Display time of every frame, in hundredths of a second.
        int delayCentiseconds = 10;
        // Threads that quantize and encode frames at once; 0 uses every core.
        int threads = 0;
    };

    // Writes `frames` (each of any size; the canvas is the first frame's size
    // and later frames are placed at the top left) to `path`. False with
    // `error` set when nothing usable was written.
    static bool write(const QString& path, const QList<QImage>& frames, const Options& options,
                      QString* error = nullptr);
};

} // namespace platform::media
