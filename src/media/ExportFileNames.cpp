#include "media/ExportFileNames.h"

#include "platform/files/Folders.h"

#include <QDir>

namespace export_names {

namespace {

// The plain name without its last extension; empty when nothing is left.
QString withoutExtension(const QString& name)
{
    const QString plain = platform::plainFileName(name);
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? plain.left(dot) : plain).trimmed();
}

} // namespace

QString fileStem(const std::optional<QString>& photoName, const std::optional<QString>& projectName)
{
    const QString untitled = QStringLiteral("Untitled");
    if (photoName) {
        const QString stem = withoutExtension(*photoName);
        if (!stem.isEmpty() && stem != untitled)
            return stem;
    }
    if (projectName) {
        const QString stem = withoutExtension(*projectName);
        if (!stem.isEmpty())
            return stem;
    }
    return untitled;
}

QString shownFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

} // namespace export_names
