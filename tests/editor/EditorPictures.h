// What the editor's render tests share: a photo whose renders differ by
// state, and the virtual clock counting the work sent off the main thread.
#pragma once

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"

#include <QImage>

namespace editor_test {

// Sky above, green ground below.
inline QImage landscape(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = y < height / 2 ? qRgb(90, 140, 220) : qRgb(60, 150 + (x * 60) / width, 70);
    }
    return image;
}

// The virtual clock, counting the work sent off the main thread: while a
// test watches, that is the editor's renders.
class CountingDispatch : public platform::DispatchBackend {
public:
    explicit CountingDispatch(platform::VirtualClock& clock) : clock_(clock) {}
    void main(platform::Task task) override { clock_.main(std::move(task)); }
    void mainAfter(double seconds, platform::Task task) override { clock_.mainAfter(seconds, std::move(task)); }
    void global(platform::Task task) override
    {
        ++globals;
        clock_.global(std::move(task));
    }
    double now() const override { return clock_.now(); }
    int globals = 0;

private:
    platform::VirtualClock& clock_;
};

} // namespace editor_test
