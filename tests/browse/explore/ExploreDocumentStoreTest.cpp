// The explore gallery store over the cloud manager's gallery page: rebuilds
// deferred to the main queue, the fields a row takes from its record (and
// those it never takes), the blank icon, new ids on every rebuild, the
// published emptying and appends, the selection and the waterfall columns.
#include "browse/explore/ExploreDocumentStore.h"

#include "platform/resources/Resources.h"
#include "settings/CloudManager.h"
#include "support/TestEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Fills the fields with values that differ from a fresh row's, such as category 7 and model
// "Leonardo", so a field wrongly copied into a row is visible. Leaving out the icon makes a record
// whose row falls back to the blank mask.
GalleryImage record(const QString& id, std::optional<QImage> icon = std::nullopt)
{
    GalleryImage image;
    image.ID = id;
    image.categoryID = 7;
    image.category = QStringLiteral("landscapes");
    image.imagePath = QStringLiteral("full_") + id + QStringLiteral(".jpg");
    image.iconPath = QStringLiteral("thumbs/") + id;
    image.prompt = QStringLiteral("prompt of ") + id;
    image.model = QStringLiteral("Leonardo");
    image.modelID = 2;
    image.notes = QStringLiteral("notes");
    image.iconName = QStringLiteral("icon_") + id + QStringLiteral(".jpg");
    image.imageName = id + QStringLiteral(".jpg");
    image.icon = std::move(icon);
    image.aspectRatio = 1;
    return image;
}

QStringList idsOf(const QList<ExploreGalleryRow>& rows)
{
    QStringList ids;
    for (const ExploreGalleryRow& row : rows)
        ids << row->ID();
    return ids;
}

class ExploreDocumentStoreTest : public testing_support::ServicesTest {
protected:
    // The cloud manager is shared by the whole process, so it is reset on both sides of a test to
    // keep pages from leaking between them.
    void SetUp() override { CloudManager::resetShared(); }
    void TearDown() override { CloudManager::resetShared(); }

    // Replaces only cloudImages and leaves galleryImages alone. The icon widths grow with the
    // index, 4 for R0 and 5 for R1, so each row's icon can be recognised by size. The store
    // notices nothing until a reload or refresh is asked for.
    void publish(int count)
    {
        CloudManager::shared().cloudImages.clear();
        for (int k = 0; k < count; ++k)
            CloudManager::shared().cloudImages << record(QStringLiteral("R%1").arg(k), solid(Qt::red, 4 + k, 3));
    }

    ExploreDocumentStore store;
};

TEST_F(ExploreDocumentStoreTest, StartsEmpty)
{
    EXPECT_TRUE(store.images().isEmpty());
    EXPECT_EQ(store.selectedImage(), nullptr);
}

TEST_F(ExploreDocumentStoreTest, ARecordWithoutAnIconShowsTheBlankMaskAndKeepsOnlyItsGalleryFields)
{
    CloudManager::shared().cloudImages = {record(QStringLiteral("A"))};
    store.reloadImages();
    EXPECT_TRUE(store.images().isEmpty()) << "the rebuild runs on a later turn of the main queue";
    clock().runPending();

    ASSERT_EQ(store.images().size(), 1);
    const ExploreGalleryRow& row = store.images().first();
    EXPECT_EQ(row->i(), 0);
    EXPECT_EQ(row->ID(), "A");
    EXPECT_EQ(row->prompt(), "prompt of A");
    EXPECT_EQ(row->iconName(), "icon_A.jpg");
    EXPECT_EQ(row->aspectRatio(), 1);
    // Fields the row never takes from its record.
    EXPECT_EQ(row->categoryID(), 0);
    EXPECT_TRUE(row->category().isEmpty());
    EXPECT_TRUE(row->iconPath().isEmpty());
    EXPECT_TRUE(row->model().isEmpty());
    EXPECT_FALSE(row->isSelected());
    const QImage blank = platform::Resources::shared().image(QStringLiteral("blankMask.png"));
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(row->icon(), blank);
    // The rebuild selects the first row by itself; nothing here sets a selection.
    EXPECT_EQ(store.selectedImage(), row);
}

TEST_F(ExploreDocumentStoreTest, RowsFollowThePageInOrderWithTheirOwnIcons)
{
    CloudManager& cloud = CloudManager::shared();
    publish(3);
    // Rows come from two lists, the cloud images first and the gallery images after them, and the
    // index i runs on across both: G0 gets 3.
    cloud.galleryImages = {record(QStringLiteral("G0"), solid(Qt::blue, 2, 2))};
    store.reloadImages();
    clock().runPending();
    ASSERT_EQ(idsOf(store.images()), (QStringList{"R0", "R1", "R2", "G0"}));
    for (int k = 0; k < store.images().size(); ++k)
        EXPECT_EQ(store.images().at(k)->i(), k);
    EXPECT_EQ(store.images().at(1)->icon().size(), QSize(5, 3));
    EXPECT_EQ(store.images().at(3)->icon().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ExploreDocumentStoreTest, EveryRebuildMakesNewRowsAndPublishesTheEmptying)
{
    publish(3);
    store.reloadImages();
    clock().runPending();
    // Copying the list keeps the old rows alive through their shared pointers, so they can still
    // be compared after the rebuild.
    const QList<ExploreGalleryRow> first = store.images();

    // Connected after the first rebuild, so only the second is counted: one signal for the
    // emptying, then one per appended row, which gives 0, 1, 2, 3 for three records.
    QList<int> seenCounts;
    QObject::connect(&store, &ExploreDocumentStore::imagesChanged, &store,
                     [&] { seenCounts << int(store.images().size()); });
    store.reloadImages();
    clock().runPending();
    EXPECT_EQ(seenCounts, (QList<int>{0, 1, 2, 3}));

    ASSERT_EQ(store.images().size(), first.size());
    for (int k = 0; k < first.size(); ++k) {
        const ExploreGalleryRow& now = store.images().at(k);
        EXPECT_EQ(now->ID(), first.at(k)->ID());
        EXPECT_EQ(now->prompt(), first.at(k)->prompt());
        // ID comes from the record and survives a rebuild, whereas id belongs to the row object
        // and is new each time. Code that holds on to a row cannot find it again by id.
        EXPECT_NE(now->id(), first.at(k)->id());
        EXPECT_FALSE(now->sameRow(*first.at(k)));
    }
    EXPECT_EQ(store.selectedImage(), store.images().first());
}

TEST_F(ExploreDocumentStoreTest, AnEmptyPageClearsTheRowsAndTheSelection)
{
    publish(2);
    store.reloadImages();
    clock().runPending();
    // Selects a row other than the default first one, so the check below covers a selection made
    // from outside as well.
    store.setSelectedImage(store.images().last());
    publish(0);
    store.refreshDocuments();
    EXPECT_EQ(store.images().size(), 2) << "the refresh is deferred";
    clock().runPending();
    EXPECT_TRUE(store.images().isEmpty());
    EXPECT_EQ(store.selectedImage(), nullptr);
}

// Both calls leave work in the queue, and the store is destroyed before it runs. The queued work
// must notice that its store has gone instead of using it.
TEST_F(ExploreDocumentStoreTest, AStoreGoneBeforeItsRebuildIsNotTouched)
{
    publish(1);
    auto gone = std::make_unique<ExploreDocumentStore>();
    gone->reloadImages();
    gone->refreshDocuments();
    gone.reset();
    EXPECT_NO_FATAL_FAILURE(clock().runAll());
}

// A column starts at its own index and steps by the count: column 1 of 3 over seven rows takes 1
// and 4, since 7 is past the end. A column outside 0 to count - 1 gives nothing, even where a row
// with that index exists, and a count of 0 gives an empty list too.
TEST_F(ExploreDocumentStoreTest, ColumnsTakeEveryCountthRow)
{
    struct Row {
        const char* name;
        int rows;
        int column;
        int count;
        QStringList expected;
    };
    const Row rows[] = {
        {"column 1 of 3 over seven", 7, 1, 3, {"R1", "R4"}},
        {"column 0 of 3 over seven", 7, 0, 3, {"R0", "R3", "R6"}},
        {"column 0 of 2 over none", 0, 0, 2, {}},
        {"column 3 of 4 over five", 5, 3, 4, {"R3"}},
        {"a column past the count", 5, 3, 3, {}},
        {"a negative column", 5, -1, 3, {}},
        {"a count of 0", 5, 0, 0, {}},
    };
    for (const Row& row : rows) {
        publish(row.rows);
        store.reloadImages();
        clock().runPending();
        EXPECT_EQ(idsOf(store.imagesInColumn(row.column, row.count)), row.expected) << row.name;
    }
}

} // namespace
