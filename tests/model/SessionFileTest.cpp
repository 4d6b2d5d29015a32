// The session's element set in a file of its own: a session larger than the
// user-defaults file may hold leaves the settings readable, a set stored in
// user defaults by an earlier version is moved over, and a set this version
// cannot read is kept aside instead of being saved over. The set is written
// in the background: the latest set handed over is the one that lands.
#include "model/SessionManager.h"

#include "common/VersionTracker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/plist/PlistValue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kElementsKey = QStringLiteral("SessionEffectLayersKey");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SessionFileTest : public testing_support::ServicesTest {
protected:
    platform::UserDefaults& defaults() { return services().defaults(); }
    QString documents() { return services().folders().documents(); }
    QString elementsFile() { return QDir(documents()).filePath(QStringLiteral("SessionEffectLayers.plist")); }
    QStringList asideFiles()
    {
        return QDir(documents()).entryList({QStringLiteral("SessionEffectLayers.plist.unreadable-*")}, QDir::Files);
    }

    // One launch as the editor starts it, with a base photo saved once so a
    // session is available to the next launch.
    std::unique_ptr<SessionManager> launch()
    {
        trackers.push_back(std::make_unique<VersionTracker>(defaults(), "1.0", "1"));
        trackers.back()->track();
        auto session = std::make_unique<SessionManager>(defaults(), documents(), *trackers.back());
        session->initSession();
        session->loadSession();
        if (!session->imageStored) {
            QImage image(4, 3, QImage::Format_ARGB32);
            image.fill(Qt::red);
            session->image = image;
            session->saveImage();
        }
        return session;
    }

    std::vector<std::unique_ptr<VersionTracker>> trackers;
};

ElementState makeState(qint64 index, const QByteArray& picture = QByteArray("png"))
{
    ElementState state;
    state.id = QUuid::createUuid();
    state.ID = QStringLiteral("e%1").arg(index);
    state.index = index;
    state.image = picture;
    return state;
}

// An element set whose one state has a `stateType` this version does not know.
QByteArray setWithNewerStateType()
{
    platform::PlistValue state = makeState(1).toPlist();
    state.asDictionary().insert(QStringLiteral("stateType"), platform::PlistValue(7));
    return platform::PlistValue(platform::PlistArray{state}).toBinary();
}

} // namespace

TEST_F(SessionFileTest, ASessionBeyondTheSettingsLimitKeepsSettingsAndElements)
{
    // Element pictures together past the 64 MB the user-defaults file reads back.
    const qint64 half = platform::PlistLimits().maxBytes / 2 + 1024;
    {
        std::unique_ptr<SessionManager> session = launch();
        for (int i = 0; i < 2; ++i) {
            const ElementState state = makeState(i, QByteArray(half, char('a' + i)));
            session->elements.insert(state.id, state);
        }
        session->defaultAutosave = false;
        session->projectFilename = QStringLiteral("Big.vlm");
        session->save();
    }
    EXPECT_LT(QFileInfo(defaults().path()).size(), 1024 * 1024) << "the pictures stay out of the settings file";

    // The next start reads the settings file afresh, as the program does.
    const auto reopened = platform::UserDefaults::open(defaults().path());
    EXPECT_EQ(reopened->boolIfPresent(QStringLiteral("SESSION_DEFAULT_AUTOSAVE")), false);
    EXPECT_EQ(reopened->stringValue(QStringLiteral("SESSION_PROJECT_FILENAME")), QStringLiteral("Big.vlm"));
    VersionTracker tracker(*reopened, "1.0", "1");
    tracker.track();
    SessionManager next(*reopened, documents(), tracker);
    next.initSession();
    next.loadSession();
    ASSERT_EQ(next.elements.size(), 2);
    for (const ElementState& state : std::as_const(next.elements))
        EXPECT_EQ(state.image.size(), half);
    EXPECT_FALSE(next.defaultAutosave);
}

TEST_F(SessionFileTest, ASetStoredInUserDefaultsIsMovedToTheFile)
{
    launch();
    ElementStateSet stored;
    for (int i = 0; i < 3; ++i) {
        const ElementState state = makeState(i);
        stored.insert(state.id, state);
    }
    ASSERT_TRUE(defaults().setData(kElementsKey, encodeElementStateSet(stored)));

    std::unique_ptr<SessionManager> migrated = launch();
    EXPECT_EQ(migrated->elements.size(), 3);
    EXPECT_FALSE(defaults().isPresent(kElementsKey));
    EXPECT_TRUE(QFileInfo::exists(elementsFile()));

    std::unique_ptr<SessionManager> later = launch();
    EXPECT_EQ(later->elements.size(), 3);
    EXPECT_EQ(QSet<QUuid>(later->elements.keyBegin(), later->elements.keyEnd()),
              QSet<QUuid>(stored.keyBegin(), stored.keyEnd()));
}

TEST_F(SessionFileTest, AnUnreadableSetIsKeptAsideNotSavedOver)
{
    const QByteArray unreadable = setWithNewerStateType();
    ASSERT_FALSE(decodeElementStateSet(unreadable));

    const struct {
        const char* name;
        bool inUserDefaults; // stored by an earlier version, or in the file
    } cases[] = {{"in the file", false}, {"in user defaults", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : asideFiles())
            QFile::remove(QDir(documents()).filePath(name));
        QFile::remove(elementsFile());
        launch();
        if (c.inUserDefaults) {
            ASSERT_TRUE(defaults().setData(kElementsKey, unreadable));
        } else {
            QFile file(elementsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(unreadable);
        }

        std::unique_ptr<SessionManager> session = launch();
        EXPECT_TRUE(session->elements.isEmpty());
        const ElementState fresh = makeState(9);
        session->elements.insert(fresh.id, fresh);
        session->save();
        EXPECT_TRUE(session->flushElements());

        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(QDir(documents()).filePath(aside.first())), unreadable);
        EXPECT_EQ(launch()->elements.size(), 1) << "the new set is saved beside what was kept";
    }
}

TEST_F(SessionFileTest, TheLatestSetHandedOverLandsWhetherTheWriterRunsOrTheSessionCloses)
{
    const auto setOf = [](int count) {
        ElementStateSet set;
        for (int i = 0; i < count; ++i) {
            const ElementState state = makeState(i);
            set.insert(state.id, state);
        }
        return set;
    };
    struct Case {
        const char* name;
        bool runWriter; // let the queued background write run before closing
    } cases[] = {{"the queued write runs", true}, {"the session closes first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(elementsFile());
        {
            std::unique_ptr<SessionManager> session = launch();
            for (int count : {1, 2, 3}) {
                session->elements = setOf(count);
                session->save();
            }
            session->elements = setOf(7); // not handed over: never written
            if (c.runWriter) {
                clock().runAll();
                ASSERT_EQ(decodeElementStateSet(readFile(elementsFile())).value_or(ElementStateSet()).size(), 3);
            }
        }
        EXPECT_EQ(launch()->elements.size(), 3);
    }
}

TEST_F(SessionFileTest, AFailedWriteIsReportedByTheFlushAndKeepsTheLegacyCopy)
{
    std::unique_ptr<SessionManager> session = launch();
    const ElementState kept = makeState(4);
    session->elements.insert(kept.id, kept);
    // A copy an earlier version left in user defaults, and a folder where
    // the file should be: the write cannot land.
    ASSERT_TRUE(defaults().setData(kElementsKey, encodeElementStateSet(session->elements)));
    QFile::remove(elementsFile());
    ASSERT_TRUE(QDir().mkpath(elementsFile()));
    session->save();
    EXPECT_FALSE(session->flushElements());
    EXPECT_TRUE(defaults().isPresent(kElementsKey)) << "the only stored copy stays until the file holds the set";

    ASSERT_TRUE(QDir(elementsFile()).removeRecursively());
    session->save();
    EXPECT_TRUE(session->flushElements());
    EXPECT_FALSE(defaults().isPresent(kElementsKey));
    EXPECT_EQ(decodeElementStateSet(readFile(elementsFile())).value_or(ElementStateSet()).size(), 1);
}
