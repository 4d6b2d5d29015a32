// Named notifications ("updateDocumentLibrary", "reset_image_properties", ...).
// Observers run on the main thread: a post from the main thread delivers at
// once, a post from any other thread is delivered through the main queue.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;

namespace platform {

class NotificationCenter {
public:
    using Observer = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    static NotificationCenter& shared();

    // Registers `observer` for `name`. When `context` is given, the observer is
    // dropped once that object is destroyed. Returns a token for `remove`.
    int observe(const QString& name, QObject* context, Observer observer);
    void remove(int token);
    void removeAll(const QObject* context);
    void post(const QString& name, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    void deliver(const QString& name, const QVariantMap& userInfo);

    struct Entry {
        QString name;
        QPointer<QObject> context;
        bool hasContext = false;
        Observer observer;
    };
    QHash<int, Entry> entries_;
    int nextToken_ = 1;
};

} // namespace platform
