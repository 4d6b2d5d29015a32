/*
 * Describes a project package by its path, record, state and version, the version being the file's
 * modification time.
 */
#include "storage/PDLEntry.h"

#include "storage/PDLMetadata.h"

#include <QFileInfo>

std::optional<PDLFileVersion> PDLFileVersion::current(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Held in UTC, so it reads the same whatever the local time zone; a missing path has no
    // version.
    return PDLFileVersion{info.lastModified().toUTC()};
}

PDLEntry::PDLEntry(QString fileURL, std::shared_ptr<PDLMetadata> metadata, unsigned state,
                   std::optional<PDLFileVersion> version)
    : fileURL(std::move(fileURL)), metadata(std::move(metadata)), state(state), version(std::move(version))
{
}

QString PDLEntry::description() const { return QFileInfo(fileURL).completeBaseName(); }

QString PDLEntry::fileName() const { return QFileInfo(fileURL).fileName(); }
