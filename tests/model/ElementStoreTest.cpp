// Undo and redo bookkeeping of the element store, and that it keeps the
// session's element set current.
#include "model/ElementStore.h"

#include "common/VersionTracker.h"
#include "model/SessionManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Drives an ElementStore through recorded and silent changes and compares its state map, its undo
// and redo stacks, and the element set the session puts on disk. The fixture chains a version
// tracker, a session and the store, so a change made in the store can be followed down to the
// file. The second argument of update is true for a silent change, which leaves both stacks alone,
// and false for one that is recorded. The file helpers flush the session before they look.
ElementState makeState(const QString& id, qint64 index = 0)
{
    ElementState state;
    // The fresh UUID is the key used by the state map and by lastStateID. The caller's text goes
    // into ID, so two calls with the same text still make two separate elements.
    state.id = QUuid::createUuid();
    state.ID = id;
    state.index = index;
    return state;
}

class ElementStoreTest : public testing_support::ServicesTest {
protected:
    ElementStoreTest()
        : versions(services().defaults(), QStringLiteral("1.0"), QStringLiteral("1"))
        , session(services().defaults(), services().folders().documents(), versions)
        , store(session)
    {
    }

    // The session's element-set file.
    QString setFile()
    {
        return QDir(services().folders().documents()).filePath(QString::fromLatin1(SessionManager::elementsFileName));
    }

    // The element set as the session last stored it.
    ElementStateSet storedSet()
    {
        session.flushElements();
        QFile file(setFile());
        // A file that will not open, or bytes that do not decode, both end as an empty set. An
        // empty result alone therefore does not show that the session wrote anything.
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return decodeElementStateSet(data).value_or(ElementStateSet());
    }

    // Removes the set file so that a later sessionWritten() is true only after a new write. The
    // flush comes first because a write still pending from the setup would otherwise bring the
    // file back.
    void storeStoredMarker()
    {
        session.flushElements();
        QFile::remove(setFile());
    }

    bool sessionWritten()
    {
        session.flushElements();
        return QFileInfo::exists(setFile());
    }

    // Declaration order matters: members are initialised top to bottom, session takes versions and
    // store takes session.
    VersionTracker versions;
    SessionManager session;
    ElementStore store;
};

} // namespace

TEST_F(ElementStoreTest, ScriptedAddEditDeleteUndoRedo)
{
    ElementState sky = makeState(QStringLiteral("sky"));
    // Add: recorded as (absent, new).
    store.update(sky, false, StateChangeType::elementAdd);
    ASSERT_EQ(store.undoStack.size(), 1);
    EXPECT_FALSE(store.undoStack.last().oldValue);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::elementAdd);
    EXPECT_EQ(store.lastStateID, sky.id);
    EXPECT_EQ(storedSet().size(), 1);

    // Edit: recorded as (old, new); the new value replaces the old one.
    ElementState edited = sky;
    edited.alpha = 0.5f;
    store.update(edited, false, StateChangeType::elementData);
    ASSERT_EQ(store.undoStack.size(), 2);
    EXPECT_EQ(store.undoStack.last().oldValue->alpha, 1.f);
    EXPECT_EQ(store.state.value(sky.id).alpha, 0.5f);
    EXPECT_EQ(storedSet().value(sky.id).alpha, 0.5f);

    // Delete: recorded as (old, absent, elementDelete); lastStateID stays.
    store.deleteState(edited, false);
    ASSERT_EQ(store.undoStack.size(), 3);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::elementDelete);
    EXPECT_FALSE(store.undoStack.last().newValue);
    EXPECT_TRUE(store.state.isEmpty());
    EXPECT_TRUE(storedSet().isEmpty());
    EXPECT_EQ(store.lastStateID, sky.id);

    // Undo the delete: the edited state comes back.
    store.undo();
    EXPECT_EQ(store.state.value(sky.id).alpha, 0.5f);
    EXPECT_EQ(store.lastStateID, sky.id);
    ASSERT_EQ(store.redoStack.size(), 1);
    // The redo step describes the change the undo itself made, from absent to the edited state.
    // Hence the empty old value, and the type elementData instead of the elementDelete of the
    // undone step.
    EXPECT_FALSE(store.redoStack.last().oldValue);
    EXPECT_EQ(store.redoStack.last().stateChangeType, StateChangeType::elementData);
    EXPECT_EQ(storedSet().size(), 1);

    // Undo the edit, then the add: the subject leaves and lastStateID clears.
    store.undo();
    EXPECT_EQ(store.state.value(sky.id).alpha, 1.f);
    store.undo();
    EXPECT_TRUE(store.state.isEmpty());
    EXPECT_FALSE(store.lastStateID);
    EXPECT_TRUE(store.undoStack.isEmpty());
    EXPECT_EQ(store.redoStack.size(), 3);
    EXPECT_TRUE(storedSet().isEmpty());

    // Undo on an empty stack changes nothing.
    store.undo();
    EXPECT_EQ(store.redoStack.size(), 3);

    // Redo all three: back to the state after the delete.
    store.redo();
    EXPECT_EQ(store.state.value(sky.id).alpha, 1.f);
    store.redo();
    EXPECT_EQ(store.state.value(sky.id).alpha, 0.5f);
    store.redo();
    EXPECT_TRUE(store.state.isEmpty());
    // Redoing the delete clears lastStateID, while the direct deleteState call above left it set.
    EXPECT_FALSE(store.lastStateID);
    EXPECT_EQ(store.undoStack.size(), 3);
    for (const ElementStore::Step& step : store.undoStack)
        EXPECT_EQ(step.stateChangeType, StateChangeType::elementData);

    // A recorded change empties the redo stack; a silent one touches no stack.
    store.undo();
    // One undo has moved a step across, leaving two to undo and one to redo. The silent update
    // must keep those counts; the recorded one then drops the redo step.
    ASSERT_EQ(store.redoStack.size(), 1);
    store.update(makeState(QStringLiteral("quiet")), true, StateChangeType::elementData);
    EXPECT_EQ(store.redoStack.size(), 1);
    EXPECT_EQ(store.undoStack.size(), 2);
    store.update(makeState(QStringLiteral("loud")), false, StateChangeType::elementData);
    EXPECT_TRUE(store.redoStack.isEmpty());
}

TEST_F(ElementStoreTest, ImageDataChangesSkipTheSessionUntilUndone)
{
    ElementState image = makeState(QStringLiteral("999"));
    image.stateType = StateType::image;
    store.update(image, true, StateChangeType::elementData);
    storeStoredMarker();

    ElementState changed = image;
    changed.ip.brightness = 2;
    // The imageData type changes the state map and the undo stack but causes no session write.
    // Undoing the same step does write.
    store.update(changed, false, StateChangeType::imageData);
    EXPECT_EQ(store.state.value(image.id).ip.brightness, 2.f);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::imageData);
    EXPECT_FALSE(sessionWritten());

    store.undo();
    EXPECT_EQ(store.state.value(image.id).ip.brightness, 1.f);
    EXPECT_TRUE(sessionWritten());
    EXPECT_EQ(store.lastStateID, image.id);
}

TEST_F(ElementStoreTest, DeletingAnUnknownStateRecordsAnEmptyStep)
{
    store.update(makeState(QStringLiteral("a")), true, StateChangeType::elementData);
    const ElementStateSet before = store.state;
    const auto lastBefore = store.lastStateID;
    // No stored state matches, so both sides of the step are empty. Undoing it must neither add
    // the ghost nor clear lastStateID.
    store.deleteState(makeState(QStringLiteral("ghost")), false);
    ASSERT_EQ(store.undoStack.size(), 1);
    EXPECT_FALSE(store.undoStack.last().oldValue);
    EXPECT_FALSE(store.undoStack.last().newValue);

    store.undo();
    EXPECT_EQ(store.state.keys(), before.keys());
    EXPECT_EQ(store.lastStateID, lastBefore);
    ASSERT_EQ(store.redoStack.size(), 1);
    EXPECT_FALSE(store.redoStack.last().oldValue);
    EXPECT_FALSE(store.redoStack.last().newValue);
    EXPECT_EQ(store.redoStack.last().stateChangeType, StateChangeType::elementData);
}

TEST_F(ElementStoreTest, ResetEmptiesEverythingButLastStateID)
{
    const ElementState a = makeState(QStringLiteral("a"));
    const ElementState b = makeState(QStringLiteral("b"));
    store.update(a, false, StateChangeType::elementAdd);
    store.update(b, false, StateChangeType::elementAdd);
    store.deleteState(a, false);
    EXPECT_EQ(store.lastStateID, b.id); // a delete leaves it alone
    store.undo();
    // The undo brings a back and makes it the last state in place of b, so reset is tried with a
    // filled redo stack.
    ASSERT_EQ(store.lastStateID, a.id);
    ASSERT_FALSE(store.redoStack.isEmpty());
    store.reset();
    EXPECT_TRUE(store.state.isEmpty());
    EXPECT_TRUE(store.undoStack.isEmpty());
    EXPECT_TRUE(store.redoStack.isEmpty());
    EXPECT_EQ(store.lastStateID, a.id);
    // Checked before the contents, since a missing file would also read as an empty set.
    EXPECT_TRUE(sessionWritten());
    EXPECT_TRUE(storedSet().isEmpty());
}
