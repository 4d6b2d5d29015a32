// Where the pagers' arrows lead: never outside the list, never wrapping,
// nothing on an empty list.
#include "browse/explore/ImageViewPager.h"

#include <gtest/gtest.h>

namespace {

// Feeds pageStep an index, a list length and a step, and compares the new index and the flag it
// returns.
TEST(PageStepTest, ArrowsClampToTheListAndIdleWhenItIsEmpty)
{
    struct Row {
        const char* name;
        int index, count, delta;
        PageStep expected;
    };
    // The flag tells whether the step itself led to a valid index, not whether the index changed:
    // 7 - 1 = 6 in a list of 3 is clamped to 2 with false, while 3 - 1 = 2 is valid and gives
    // true.
    const Row rows[] = {
        {"next inside", 2, 5, +1, {3, true}},
        {"previous inside", 2, 5, -1, {1, true}},
        {"previous on the first", 0, 5, -1, {0, false}},
        {"next on the last", 4, 5, +1, {4, false}},
        {"one picture, next", 0, 1, +1, {0, false}},
        {"one picture, previous", 0, 1, -1, {0, false}},
        {"empty list, next", 0, 0, +1, {0, false}},
        {"empty list, previous", 3, 0, -1, {3, false}},
        {"list shrank, next", 7, 3, +1, {2, false}},
        {"list shrank, previous", 7, 3, -1, {2, false}},
        {"just past the end, previous", 3, 3, -1, {2, true}},
        {"below the start, next", -3, 4, +1, {0, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pageStep(row.index, row.count, row.delta), row.expected);
    }
}

} // namespace
