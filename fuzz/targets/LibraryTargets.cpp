// The photo library's index ("index.json" in the library folder), read as
// the library reads it and then rewritten by adding a picture, as a save to
// the library does. The add never loses what was there: every asset the
// index listed is still listed, and an index that is not JSON at all is kept
// somewhere in the folder rather than written over.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/photos/PhotoLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

namespace fuzz {

namespace {

QString freshLibrary()
{
    QDir dir(scratchFolder() + QStringLiteral("/library"));
    dir.removeRecursively();
    require(QDir().mkpath(dir.path()), "cannot make a scratch folder");
    return dir.path();
}

QString indexFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("index.json")); }

void addPicture(platform::PhotoLibrary& library)
{
    library.setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    bool done = false;
    library.performChangesCreatingAsset(samplePicture(4, 4), [&](std::optional<platform::PhotoAsset>, QString) {
        done = true;
    });
    auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::Services::current().dispatch());
    require(clock != nullptr, "the fuzz harness needs the virtual clock as dispatch");
    clock->runAll(100);
    require(done, "adding to the photo library did not complete");
}

bool someFileHolds(const QString& folder, const QByteArray& bytes)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return true;
    }
    return false;
}

} // namespace

void runPhotoIndex(const QByteArray& input)
{
    const QString folder = freshLibrary();
    {
        QFile file(indexFile(folder));
        require(file.open(QIODevice::WriteOnly) && file.write(input) == input.size(), "cannot write the input");
    }
    platform::PhotoLibrary library(folder);
    const QList<platform::PhotoAsset> before = library.assets();
    addPicture(library);
    const QList<platform::PhotoAsset> after = library.assets();
    for (const platform::PhotoAsset& asset : before) {
        const bool kept = std::any_of(after.begin(), after.end(), [&](const platform::PhotoAsset& a) {
            return a.identifier == asset.identifier && a.fileName == asset.fileName;
        });
        require(kept, "adding a picture dropped an asset the index listed");
    }
    QJsonParseError error{};
    QJsonDocument::fromJson(input, &error);
    if (!input.isEmpty() && error.error != QJsonParseError::NoError)
        require(someFileHolds(folder, input), "an unreadable photo index was written over");
}

QList<QByteArray> seedsPhotoIndex()
{
    const QString folder = freshLibrary();
    platform::PhotoLibrary library(folder);
    addPicture(library);
    addPicture(library);
    QFile file(indexFile(folder));
    require(file.open(QIODevice::ReadOnly), "the photo library wrote no index");
    return {file.readAll()};
}

} // namespace fuzz
