// The canvas's free area under the bars that lie over it: each bar cuts
// from the side it lies on, bars off the host cut nothing.
#include "canvas/view/CanvasAreaClip.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasFreeArea, EachBarCutsFromItsSide)
{
    const QRect host(0, 0, 1200, 800);
    struct Case {
        const char* name;
        QList<QRect> bars;
        QRect area;
    };
    const QList<Case> cases = {
        {"no bars", {}, host},
        {"top toolbar", {QRect(0, -6, 1200, 70)}, QRect(0, 64, 1200, 736)},
        {"scene toolbar past the bottom edge", {QRect(0, 706, 1200, 96)}, QRect(0, 0, 1200, 706)},
        {"tool strip at the right", {QRect(1115, 90, 88, 527)}, QRect(0, 0, 1115, 800)},
        {"strip at the left", {QRect(0, 100, 300, 400)}, QRect(300, 0, 900, 800)},
        {"toolbar, strip and two bottom bars",
         {QRect(0, -6, 1200, 70), QRect(1115, 90, 88, 527), QRect(0, 590, 1200, 210), QRect(0, 636, 1200, 164)},
         QRect(0, 64, 1115, 526)},
        {"a bar outside the host", {QRect(0, 900, 1200, 50)}, host},
        {"bars that leave nothing", {QRect(0, 0, 1200, 500), QRect(0, 400, 1200, 400)}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas_area::freeArea(host, c.bars), c.area) << c.name;
}

} // namespace
