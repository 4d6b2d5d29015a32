// The program's read-only resources (tables, images, masks, textures, sounds)
// found by plain file name anywhere under the resource folder: next to the
// executable ("<exe dir>/resources") or VISTALOOM_RESOURCES. A name may come
// with or without its extension; a name holding a path is refused.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

namespace platform {

class Resources {
public:
    explicit Resources(QString root);

    // VISTALOOM_RESOURCES when set, else "<exe dir>/resources".
    static QString defaultRoot();
    static Resources& shared();

    const QString& root() const { return root_; }

    // Full path of the resource, or an empty text. `name` may carry its
    // extension ("original.png") or not ("original"); `extension` (without the
    // dot) may be given apart. Images are preferred for names without extension.
    QString path(const QString& name, const QString& extension = {}) const;
    bool exists(const QString& name, const QString& extension = {}) const;
    // The file's bytes, or an empty array when absent or larger than `maxBytes`.
    QByteArray data(const QString& name, const QString& extension = {},
                    qint64 maxBytes = 256LL * 1024 * 1024) const;
    // Decoded once and cached; a null image when absent or undecodable.
    QImage image(const QString& name) const;

    // True for a name that is one plain path component.
    static bool isPlainName(const QString& name);

private:
    void buildIndex() const;

    QString root_;
    mutable QMutex mutex_;
    mutable bool indexed_ = false;
    mutable QHash<QString, QString> byFileName_;   // "original.png" -> path
    mutable QHash<QString, QStringList> byBaseName_; // "original" -> paths
    mutable QHash<QString, QImage> images_;
};

} // namespace platform
