/*
 * Finds resource files by bare name and loads them as bytes or images. The first valid lookup
 * walks the root folder and indexes its files by full name and by base name; path() answers from
 * that index, and exists(), data() and image() go through path(). One mutex guards both the index
 * and the cache of decoded images. An empty result stands for failure.
 */
#include "platform/resources/Resources.h"
#include "platform/net/ImageDecoding.h"

#include "platform/Services.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace platform {

namespace {

int imagePreference(const QString& path)
{
    static const QStringList order = {"png", "jpg", "jpeg", "webp", "bmp", "gif", "svg"};
    const qsizetype index = order.indexOf(QFileInfo(path).suffix().toLower());
    return index < 0 ? int(order.size()) : int(index);
}

} // namespace

Resources::Resources(QString root) : root_(std::move(root)) {}

QString Resources::defaultRoot()
{
    const QString env = qEnvironmentVariable("VISTALOOM_RESOURCES");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs an application object, so without one the folder is taken
    // relative to the working directory.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
    return exeDir + "/resources";
}

Resources& Resources::shared() { return Services::current().resources(); }

bool Resources::isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

// Does not lock by itself: the caller must hold mutex_, as path() does.
void Resources::buildIndex() const
{
    if (indexed_)
        return;
    indexed_ = true;
    QDirIterator it(root_, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The first file of a name wins; the walk order is not fixed, so keep the shortest path.
        auto existing = byFileName_.constFind(info.fileName());
        if (existing == byFileName_.constEnd() || path.size() < existing->size())
            byFileName_.insert(info.fileName(), path);
        byBaseName_[info.completeBaseName()].append(path);
    }
    // For one base name the better-ranked format comes first, then the lower path: "b/logo.png"
    // (0) beats "a/logo.jpg" (1). The walk order thus has no influence here.
    for (QStringList& paths : byBaseName_)
        std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
            const int pa = imagePreference(a), pb = imagePreference(b);
            return pa != pb ? pa < pb : a < b;
        });
}

QString Resources::path(const QString& name, const QString& extension) const
{
    if (!isPlainName(name) || (!extension.isEmpty() && !isPlainName(extension)))
        return {};
    QMutexLocker lock(&mutex_);
    buildIndex();
    if (!extension.isEmpty()) {
        const QString ext = extension.startsWith('.') ? extension.mid(1) : extension;
        return byFileName_.value(name + '.' + ext);
    }
    // A name may carry its extension, so an exact file name is tried before the base name.
    if (auto it = byFileName_.constFind(name); it != byFileName_.constEnd())
        return *it;
    const QStringList candidates = byBaseName_.value(name);
    return candidates.isEmpty() ? QString() : candidates.first();
}

bool Resources::exists(const QString& name, const QString& extension) const
{
    return !path(name, extension).isEmpty();
}

QByteArray Resources::data(const QString& name, const QString& extension, qint64 maxBytes) const
{
    const QString p = path(name, extension);
    if (p.isEmpty())
        return {};
    QFile file(p);
    // A file of exactly maxBytes is still read. Empty bytes can mean missing, unreadable, too
    // large or simply empty.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return {};
    return file.readAll();
}

QImage Resources::image(const QString& name) const
{
    const QString p = path(name);
    if (p.isEmpty())
        return {};
    {
        QMutexLocker lock(&mutex_);
        if (auto it = images_.constFind(p); it != images_.constEnd())
            return *it;
    }
    // Decoding runs unlocked so that a slow image does not hold up other lookups. Two threads may
    // decode the same file; the later insert replaces the earlier.
    QImageReader reader(p);
    reader.setAutoTransform(true);
    const QImage decoded = readerFormatIsReadable(reader) ? reader.read() : QImage();
    QMutexLocker lock(&mutex_);
    // A failed decode is cached too, as a null image, so later calls do not try it again.
    images_.insert(p, decoded);
    return decoded;
}

} // namespace platform
