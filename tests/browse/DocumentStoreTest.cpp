// The project list store: rows rebuilt from the library, the entries it
// leaves out, selection across refreshes and deletions, paging at the ends,
// the column split of the grid and the delayed change notice.
#include "storage/DocumentStore.h"

#include "storage/DocumentManager.h"
#include "storage/PDLMetadata.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

QImage solid(QColor colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One library entry: its package name, whether it has a list record and a
// thumbnail, its video name and its modification time (seconds since the
// epoch; negative for an entry without a file version).
struct EntrySpec {
    EntrySpec(QString name, qint64 modified, QString video = {}, bool hasMetadata = true, bool hasThumbnail = true)
        : name(std::move(name)), modified(modified), video(std::move(video)), hasMetadata(hasMetadata),
          hasThumbnail(hasThumbnail)
    {
    }
    QString name;
    qint64 modified;
    QString video;
    bool hasMetadata;
    bool hasThumbnail;
};

std::shared_ptr<PDLEntry> makeEntry(const EntrySpec& spec)
{
    std::shared_ptr<PDLMetadata> metadata;
    if (spec.hasMetadata)
        metadata = std::make_shared<PDLMetadata>(spec.hasThumbnail ? solid(Qt::red) : QImage(),
                                                 QStringLiteral("prompt of ") + spec.name, spec.video);
    std::optional<PDLFileVersion> version;
    if (spec.modified >= 0)
        version = PDLFileVersion{QDateTime::fromSecsSinceEpoch(spec.modified)};
    const QString url = spec.name.isEmpty() ? QString() : QStringLiteral("/docs/") + spec.name + ".vlm";
    return std::make_shared<PDLEntry>(url, metadata, 0, version);
}

class DocumentStoreTest : public testing_support::ServicesTest {
protected:
    void SetUp() override { DocumentManager::resetShared(); }
    void TearDown() override { DocumentManager::resetShared(); }

    DocumentManager& library() { return DocumentManager::sharedDocumentManager(); }

    void fill(const QList<EntrySpec>& specs)
    {
        library().objects.clear();
        for (const EntrySpec& spec : specs)
            library().objects.append(makeEntry(spec));
    }

    static QStringList urls(const QList<DocumentRow>& rows)
    {
        QStringList out;
        for (const DocumentRow& row : rows)
            out << row->fileURL().section('/', -1).section('.', 0, 0);
        return out;
    }

    // A store over `count` projects named p0… newest first.
    void fillNumbered(int count)
    {
        QList<EntrySpec> specs;
        for (int k = 0; k < count; ++k)
            specs.append(EntrySpec(QStringLiteral("p%1").arg(k), 1000 - k));
        fill(specs);
        store.refreshDocuments();
    }

    DocumentStore store;
};

TEST_F(DocumentStoreTest, RefreshBuildsNumberedRowsNewestFirstAndLeavesOutIncompleteEntries)
{
    struct Row {
        const char* name;
        QList<EntrySpec> entries;
        QStringList expected; // package names in row order
    };
    const QList<Row> rows = {
        {"newest first whatever the library order",
         {{"old", 100}, {"new", 300}, {"mid", 200, "clip.mp4"}},
         {"new", "mid", "old"}},
        {"an entry without a file version goes after the dated ones",
         {{"undated", -1}, {"dated", 50}},
         {"dated", "undated"}},
        {"entries without list record, thumbnail or URL are left out",
         {{"a", 500}, {"nometa", 400, {}, false}, {"nothumb", 300, {}, true, false}, {"", 200}, {"b", 100}},
         {"a", "b"}},
        {"only incomplete entries", {{"nometa", 400, {}, false}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fill(row.entries);
        const QDateTime before = QDateTime::currentDateTime();
        store.refreshDocuments();
        const QDateTime after = QDateTime::currentDateTime();

        EXPECT_EQ(urls(store.documents()), row.expected);
        EXPECT_EQ(store.objects().size(), row.entries.size());
        for (int k = 0; k < store.documents().size(); ++k) {
            const DocumentRow& doc = store.documents()[k];
            EXPECT_EQ(doc->i(), k);
            EXPECT_TRUE(doc->prompt().isEmpty());
            EXPECT_TRUE(doc->model().isEmpty());
            EXPECT_FALSE(doc->isSelected());
            EXPECT_FALSE(doc->thumbnail().isNull());
            const auto entry = library().objects[library().indexOfEntryWithFileURL(doc->fileURL())];
            EXPECT_EQ(doc->videoFilename(), entry->metadata->videoFilename);
            if (entry->version) {
                EXPECT_EQ(doc->filedate(), entry->version->modificationDate);
            } else {
                EXPECT_GE(doc->filedate(), before);
                EXPECT_LE(doc->filedate(), after);
            }
        }
        if (store.documents().isEmpty())
            EXPECT_EQ(store.selectedDocument(), nullptr);
        else
            EXPECT_EQ(store.selectedDocument(), store.documents().first());
    }
}

TEST_F(DocumentStoreTest, RefreshSendsOneMoreNoticeAfterATenthOfASecond)
{
    fillNumbered(2);
    clock().runAll();
    QSignalSpy changed(&store, &DocumentStore::changed);
    store.refreshDocuments();
    const qsizetype atOnce = changed.size();
    EXPECT_GT(atOnce, 0);
    clock().advance(0.09);
    EXPECT_EQ(changed.size(), atOnce);
    clock().advance(0.02);
    EXPECT_EQ(changed.size(), atOnce + 1);

    // A store that is gone by then is not reached.
    {
        DocumentStore shortLived;
        shortLived.refreshDocuments();
    }
    EXPECT_NO_FATAL_FAILURE(clock().runAll());
}

TEST_F(DocumentStoreTest, EmptyLibraryClearsRowsAndSelectionKeepsObjectsAndSendsNoDelayedNotice)
{
    fillNumbered(3);
    clock().runAll();
    const auto objectsBefore = store.objects();

    library().objects.clear();
    QSignalSpy changed(&store, &DocumentStore::changed);
    store.refreshDocuments();
    EXPECT_TRUE(store.documents().isEmpty());
    EXPECT_EQ(store.selectedDocument(), nullptr);
    EXPECT_EQ(store.objects(), objectsBefore);
    const qsizetype atOnce = changed.size();
    clock().runAll();
    EXPECT_EQ(changed.size(), atOnce);
}

TEST_F(DocumentStoreTest, EachRefreshMakesNewRowsAndKeepsTheSelectionOnTheSamePackage)
{
    fillNumbered(3);
    const QList<DocumentRow> first = store.documents();
    store.setSelectedDocument(first[2]);

    store.refreshDocuments();
    const QList<DocumentRow> second = store.documents();
    ASSERT_EQ(second.size(), 3);
    for (const DocumentRow& a : first)
        for (const DocumentRow& b : second)
            EXPECT_FALSE(a->sameRow(*b));
    ASSERT_NE(store.selectedDocument(), nullptr);
    EXPECT_EQ(store.selectedDocument()->fileURL(), first[2]->fileURL());
    EXPECT_EQ(store.selectedDocument(), second[2]);

    // The shown package left the library: the first row is selected.
    library().objects.removeAt(library().indexOfEntryWithFileURL(first[2]->fileURL()));
    store.refreshDocuments();
    EXPECT_EQ(store.selectedDocument(), store.documents().first());
}

TEST_F(DocumentStoreTest, DeletionRemovesByIdRenumbersAndSelectsTheFirstRow)
{
    struct Row {
        const char* name;
        int count;
        int deleted; // position, or -1 for a row from an earlier refresh
        QStringList expected;
    };
    const QList<Row> rows = {
        {"middle row", 4, 1, {"p0", "p2", "p3"}},
        {"first row", 3, 0, {"p1", "p2"}},
        {"only row", 1, 0, {}},
        {"row of an earlier refresh", 3, -1, {"p0", "p1", "p2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fillNumbered(row.count);
        DocumentRow victim;
        if (row.deleted >= 0) {
            victim = store.documents()[row.deleted];
        } else {
            victim = store.documents()[1];
            store.refreshDocuments();
        }
        store.setSelectedDocument(store.documents().last());
        store.deleteDocument(victim);

        EXPECT_EQ(urls(store.documents()), row.expected);
        for (int k = 0; k < store.documents().size(); ++k)
            EXPECT_EQ(store.documents()[k]->i(), k);
        EXPECT_EQ(store.selectedDocument(), store.documents().isEmpty() ? nullptr : store.documents().first());
        EXPECT_EQ(library().objects.size(), row.count); // the library is the caller's
    }
}

TEST_F(DocumentStoreTest, PagingStopsAtTheEndsAndAnswersNoneOutsideTheList)
{
    struct Row {
        const char* name;
        int count;
        int index;
        const char* next; // nullptr for none
        const char* previous;
    };
    const QList<Row> rows = {
        {"middle", 3, 1, "p2", "p0"},
        {"first", 3, 0, "p1", "p0"},
        {"last", 3, 2, "p2", "p1"},
        {"single row", 1, 0, "p0", "p0"},
        {"empty list", 0, 0, nullptr, nullptr},
        {"past the end", 3, 3, nullptr, nullptr},
        {"negative", 3, -1, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fillNumbered(row.count);
        const DocumentRow next = store.nextDocument(row.index);
        const DocumentRow previous = store.previousDocument(row.index);
        EXPECT_EQ(next ? urls({next}).first() : QString(), QString::fromLatin1(row.next));
        EXPECT_EQ(previous ? urls({previous}).first() : QString(), QString::fromLatin1(row.previous));
    }
}

TEST_F(DocumentStoreTest, ColumnsTakeEveryNthRowInListOrder)
{
    struct Row {
        int count, column, columns;
        QStringList expected;
    };
    const QList<Row> rows = {
        {7, 1, 3, {"p1", "p4"}},
        {5, 0, 4, {"p0", "p4"}},
        {5, 3, 4, {"p3"}},
        {2, 3, 4, {}},
        {5, 4, 4, {}},
        {5, -1, 4, {}},
        {5, 0, 0, {}},
        {3, 0, 1, {"p0", "p1", "p2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " rows, column " << row.column << " of " << row.columns);
        fillNumbered(row.count);
        EXPECT_EQ(urls(store.documentsInColumn(row.column, row.columns)), row.expected);
    }
}

TEST_F(DocumentStoreTest, RowsAnnounceEachChangedField)
{
    DocumentProxy2 row;
    EXPECT_EQ(row.i(), 0);
    EXPECT_TRUE(row.fileURL().isEmpty());
    EXPECT_FALSE(row.id().isNull());
    EXPECT_FALSE(row.isSelected());
    EXPECT_FALSE(row.sameRow(DocumentProxy2()));

    QSignalSpy changed(&row, &DocumentProxy2::changed);
    row.setI(2);
    row.setI(2);
    row.setPrompt(QStringLiteral("sky"));
    row.setIsSelected(true);
    row.setVideoFilename(QStringLiteral("v.mp4"));
    row.setThumbnail(solid(Qt::green));
    EXPECT_EQ(changed.size(), 5);

    DocumentProxy2 twin;
    twin.setId(row.id());
    EXPECT_TRUE(row.sameRow(twin));
}

} // namespace
