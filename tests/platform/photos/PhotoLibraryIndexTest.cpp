// The photo library's index: an index that cannot be read is kept aside and
// never written over, and adding an asset keeps every entry already there.
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PhotoIndexTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        folder = services().folders().photoLibrary();
        ASSERT_TRUE(QDir().mkpath(folder));
        library = std::make_unique<platform::PhotoLibrary>(folder);
        library->setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    }

    QString indexPath() const { return QDir(folder).filePath(QStringLiteral("index.json")); }

    void writeIndex(const QByteArray& bytes)
    {
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Adds one picture and answers the new asset's identifier (empty on failure).
    QString addPicture()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QString identifier;
        library->performChangesCreatingAsset(image, [&](std::optional<platform::PhotoAsset> asset, QString) {
            if (asset)
                identifier = asset->identifier;
        });
        clock().runAll();
        return identifier;
    }

    QStringList asideFiles() const
    {
        return QDir(folder).entryList({QStringLiteral("index.unreadable-*.json")}, QDir::Files);
    }

    QString folder;
    std::unique_ptr<platform::PhotoLibrary> library;
};

const QByteArray kTwoAssets = R"({"assets":[
  {"id":"A1","file":"A1.png","type":"image","created":"2026-01-01T10:00:00.000Z"},
  {"id":"B2","file":"B2.png","type":"image","created":"2026-01-02T10:00:00.000Z"}
]})";

} // namespace

TEST_F(PhotoIndexTest, AnUnreadableIndexIsKeptAsideNotWrittenOver)
{
    struct Case {
        const char* name;
        QByteArray index;
    };
    QByteArray trailingComma = kTwoAssets;
    trailingComma.replace("Z\"}\n]", "Z\"},\n]");
    const Case cases[] = {
        {"trailing comma", trailingComma},
        {"cut short", kTwoAssets.left(kTwoAssets.size() - 10)},
        {"not an object", QByteArray("[1, 2, 3]")},
        {"assets not a list", QByteArray(R"({"assets":{"id":"A1"}})")},
        {"binary noise", QByteArray("\x00\xff\x10garbage", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : asideFiles())
            QFile::remove(QDir(folder).filePath(name));
        writeIndex(c.index);

        // Reading changes nothing.
        EXPECT_TRUE(library->assets().isEmpty());
        EXPECT_EQ(read(indexPath()), c.index);

        const QString added = addPicture();
        ASSERT_FALSE(added.isEmpty());
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(read(QDir(folder).filePath(aside.first())), c.index);
        const QList<platform::PhotoAsset> assets = library->assets();
        ASSERT_EQ(assets.size(), 1);
        EXPECT_EQ(assets.first().identifier, added);
    }
}

TEST_F(PhotoIndexTest, AddingKeepsEveryEntryAlreadyThere)
{
    // An entry this version does not understand, and fields it does not know.
    QByteArray index = kTwoAssets;
    index.replace("\"type\":\"image\",\"created\":\"2026-01-01",
                  "\"type\":\"image\",\"prompt\":\"a lighthouse\",\"created\":\"2026-01-01");
    index.replace("]}", ",{\"kind\":\"album\",\"name\":\"Trips\"}], \"version\": 2}");
    writeIndex(index);
    ASSERT_EQ(library->assets().size(), 2);

    const QString added = addPicture();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(asideFiles().isEmpty());

    const QJsonObject root = QJsonDocument::fromJson(read(indexPath())).object();
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 2);
    const QJsonArray entries = root.value(QStringLiteral("assets")).toArray();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("prompt")).toString(), QStringLiteral("a lighthouse"));
    EXPECT_EQ(entries[2].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Trips"));
    EXPECT_EQ(entries[3].toObject().value(QStringLiteral("id")).toString(), added);
    QStringList ids;
    for (const platform::PhotoAsset& asset : library->assets())
        ids.append(asset.identifier);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), added}));
}
