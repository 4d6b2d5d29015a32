// Helpers shared by the tests of the remote-service clients: pictures as
// bytes, and a wait that pumps both the real event loop (for the loopback
// server's answers) and the virtual clock's due tasks (for main-queue hops
// and background decoding), without moving virtual time.
#pragma once

#include "platform/dispatch/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

namespace remote_test {

inline QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The deadline only bounds a hung exchange: a busy machine (a parallel build,
// every test at once) can take seconds over a multi-megabyte reply.
inline bool pump(platform::VirtualClock& clock, const std::function<bool()>& done, int timeoutMs = 30000)
{
    return testing_support::waitUntil(
        [&] {
            clock.runPending();
            return done();
        },
        timeoutMs);
}

// Lets anything already on its way arrive, so a test can check that nothing more happens.
inline void settle(platform::VirtualClock& clock) { pump(clock, [] { return false; }, 100); }

} // namespace remote_test
