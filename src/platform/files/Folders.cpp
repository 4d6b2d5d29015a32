#include "platform/files/Folders.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

QString envPath(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

} // namespace

Folders Folders::underRoot(const QString& root)
{
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    Folders f;
    f.documents_ = base + "/Documents";
    f.caches_ = base + "/Library/Caches";
    f.temporary_ = base + "/tmp";
    f.applicationSupport_ = base + "/Library/Application Support";
    f.config_ = base + "/Library/Preferences";
    f.photoLibrary_ = base + "/Pictures/Vistaloom";
    return f;
}

Folders Folders::fromEnvironment()
{
    const QString root = envPath("VISTALOOM_HOME");
    if (!root.isEmpty())
        return underRoot(root);

    const QString home = QDir::homePath();
    QString data = envPath("XDG_DATA_HOME");
    if (data.isEmpty())
        data = home + "/.local/share";
    QString cache = envPath("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = home + "/.cache";
    QString config = envPath("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home + "/.config";
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = home + "/Pictures";

    Folders f;
    f.documents_ = data + "/vistaloom/Documents";
    f.caches_ = cache + "/vistaloom";
    f.temporary_ = QDir::tempPath() + "/vistaloom-" + QString::number(getuid());
    f.applicationSupport_ = data + "/vistaloom";
    f.config_ = config + "/vistaloom";
    f.photoLibrary_ = pictures + "/Vistaloom";
    return f;
}

bool Folders::ensure() const
{
    bool ok = true;
    for (const QString* path : {&documents_, &caches_, &temporary_, &applicationSupport_, &config_})
        ok = QDir().mkpath(*path) && ok;
    return ok;
}

int Folders::sweepUnfinishedWrites() const
{
    int removed = 0;
    const QDir folder(caches_);
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.writing")},
                                                      QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        removed += QFile::remove(info.absoluteFilePath()) ? 1 : 0;
    return removed;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    // Unbuffered: every write reaches the file system at once, so a full disk
    // or a file-size limit fails the write here instead of a buffered flush
    // whose failure could go unnoticed until the empty file was in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    if (file.write(data) != data.size())
        return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                           : QStringLiteral("%1: the disk is full").arg(path));
    // The bytes are on the disk before the new name points at them.
    if (::fsync(file.handle()) != 0)
        return fail(QStringLiteral("%1: cannot flush to disk").arg(path));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // And the rename itself survives a power cut.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

QByteArray readUpTo(QIODevice& file, qint64 limit)
{
    if (limit < 0)
        return {};
    // A regular file says its size; a device that does not is read in steps.
    const qint64 size = file.isSequential() ? 0 : std::max<qint64>(0, file.size() - file.pos());
    QByteArray bytes = file.read(std::min(limit, size) + 1);
    constexpr qint64 step = 64 * 1024;
    while (bytes.size() <= limit) {
        const QByteArray more = file.read(std::min(step, limit + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

QString plainFileName(const QString& name)
{
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = last.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        last = last.mid(slash + 1);
    last.remove(QChar(0));
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    return last;
}

} // namespace platform
