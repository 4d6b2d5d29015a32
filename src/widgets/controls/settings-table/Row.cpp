/*
 * Queues a row's current action on the main queue and compares two rows by the content they show.
 */
#include "widgets/controls/settings-table/Row.h"

#include "platform/dispatch/Dispatch.h"

void Row::scheduleAction()
{
    // The lambda captures a raw `this`; the token dies with the row, so an expired token means
    // `this` must not be touched.
    std::weak_ptr<int> alive = alive_;
    platform::Dispatch::main([this, alive] {
        if (alive.expired())
            return;
        if (RowAction action = this->action())
            action(*this);
    });
}

bool sameRowContent(const Row& a, const Row& b)
{
    return a.text() == b.text() && a.detailText() == b.detailText() && a.icon() == b.icon();
}
