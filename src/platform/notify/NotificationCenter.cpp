/*
 * Keeps observers in a hash keyed by token and calls those whose name matches a post. Entries
 * whose context has died stay in the table until deliver next reaches them. No lock guards the
 * table, so observing and removing belong on the main thread, where deliver runs.
 */
#include "platform/notify/NotificationCenter.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"

#include <QObject>

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::shared()
{
    return Services::current().notifications();
}

int NotificationCenter::observe(const QString& name, QObject* context, Observer observer)
{
    const int token = nextToken_++;
    // The flag tells a destroyed context from one never given, since the QPointer is null in both
    // cases.
    entries_.insert(token, Entry{name, context, context != nullptr, std::move(observer)});
    return token;
}

void NotificationCenter::remove(int token) { entries_.remove(token); }

void NotificationCenter::removeAll(const QObject* context)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->hasContext && it->context == context)
            it = entries_.erase(it);
        else
            ++it;
    }
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    if (Dispatch::isMainThread()) {
        deliver(name, userInfo);
        return;
    }
    Dispatch::main([this, name, userInfo] { deliver(name, userInfo); });
}

void NotificationCenter::deliver(const QString& name, const QVariantMap& userInfo)
{
    // Observers may add or remove observers while being notified: work on a
    // snapshot of the tokens, in registration order.
    QList<int> tokens;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it->name == name)
            tokens.append(it.key());
    }
    // QHash iterates in no fixed order, but tokens only grow, so sorting restores registration
    // order.
    std::sort(tokens.begin(), tokens.end());
    for (int token : tokens) {
        auto it = entries_.find(token);
        if (it == entries_.end())
            continue;
        if (it->hasContext && it->context.isNull()) {
            entries_.erase(it);
            continue;
        }
        // Called through a copy, since an observer that removes itself would otherwise destroy the
        // function while it runs.
        Observer observer = it->observer;
        observer(name, userInfo);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    int n = 0;
    for (const Entry& e : entries_)
        if (e.name == name && (!e.hasContext || !e.context.isNull()))
            ++n;
    return n;
}

} // namespace platform
