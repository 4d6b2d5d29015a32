// Where the program keeps its files: Documents (projects), Caches, a temporary
// folder, Application Support, the configuration folder (settings and user
// defaults) and the photo library. All of them sit under VISTALOOM_HOME when
// it is set, else in the XDG locations.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform {

class Folders {
public:
    // VISTALOOM_HOME when set, XDG locations otherwise.
    static Folders fromEnvironment();
    // Everything under one root (used by tests and by VISTALOOM_HOME).
    static Folders underRoot(const QString& root);

    const QString& documents() const { return documents_; }
    const QString& caches() const { return caches_; }
    const QString& temporary() const { return temporary_; }
    const QString& applicationSupport() const { return applicationSupport_; }
    const QString& config() const { return config_; }
    const QString& photoLibrary() const { return photoLibrary_; }

    // Creates every folder that does not exist yet; false when one cannot be made.
    bool ensure() const;

    // Removes what writes that never finished left in the caches folder (a
    // video write's "*.writing" file, when the program was killed during an
    // export); answers how many went. Only for the one running copy, at start.
    int sweepUnfinishedWrites() const;

private:
    QString documents_, caches_, temporary_, applicationSupport_, config_, photoLibrary_;
};

// Writes `data` to `path` through a temporary file and a rename, so a reader
// sees either the old file or the whole new one. Creates the parent folder.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Reads at most `limit` + 1 bytes of an open file (one more than the limit,
// so that a caller tells an over-size file apart), taking a buffer the size
// of what the file holds rather than one of the whole limit up front.
QByteArray readUpTo(QIODevice& file, qint64 limit);

// Reduces a name that came from outside (a file inside a package, the last
// path component of a URL, a name in a document) to one plain path component.
// Returns an empty text when nothing usable is left ("", ".", "..", "/").
QString plainFileName(const QString& name);

} // namespace platform
