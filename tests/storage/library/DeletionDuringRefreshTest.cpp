// A refresh of the library that overlaps the deletion of a project: the
// listing may find the package before its removal gets to it, and the row
// must not come back, while a removal that fails still brings its row back
// once.
#include "storage/DocumentManager.h"

#include "platform/files/Folders.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

class RemovalLibrary : public DocumentManager {
public:
    using DocumentManager::DocumentManager;
    bool failRemovals = false;

protected:
    bool removeItemAtPath(const QString& path, QString* error) const override
    {
        if (failRemovals) {
            *error = QStringLiteral("busy");
            return false;
        }
        return DocumentManager::removeItemAtPath(path, error);
    }
};

class DeletionDuringRefreshTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        documents = services().folders().documents();
        QDir().mkpath(documents);
        first = writePackage(QStringLiteral("Vistaloom_A.vlm"));
        second = writePackage(QStringLiteral("Vistaloom_B.vlm"));
        library = std::make_unique<RemovalLibrary>(documents, services().defaults());
        library->initDocumentManager();
        clock().runAll();
        ASSERT_EQ(library->objects.size(), 2);
    }

    QString writePackage(const QString& name)
    {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString path = QDir(documents).filePath(name);
        PDLDocument document(path);
        document.setData(std::make_shared<PDLData>(picture));
        document.setMetadata(std::make_shared<PDLMetadata>(picture, name));
        EXPECT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
        return path;
    }

    int rowsFor(const QString& url) const
    {
        int count = 0;
        for (const auto& entry : library->objects)
            count += entry->fileURL == url ? 1 : 0;
        return count;
    }

    QString documents, first, second;
    std::unique_ptr<RemovalLibrary> library;
};

} // namespace

TEST_F(DeletionDuringRefreshTest, PackageListedBeforeItsRemovalDoesNotComeBack)
{
    // The listing is queued first, so it still finds the package on disk.
    library->refresh();
    library->deleteProject(first);
    clock().runAll();

    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(rowsFor(first), 0);
    EXPECT_EQ(rowsFor(second), 1);

    // Later refreshes do not find it either.
    library->refresh();
    clock().runAll();
    EXPECT_EQ(rowsFor(first), 0);
    EXPECT_EQ(library->objects.size(), 1);
}

TEST_F(DeletionDuringRefreshTest, RefreshAfterTheDeletionListsTheRestOnly)
{
    library->deleteProject(first);
    library->refresh();
    clock().runAll();
    EXPECT_EQ(rowsFor(first), 0);
    EXPECT_EQ(rowsFor(second), 1);
}

TEST_F(DeletionDuringRefreshTest, FailedRemovalDuringARefreshBringsTheRowBackOnce)
{
    library->failRemovals = true;
    library->refresh();
    library->deleteProject(first);
    clock().runAll();

    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(rowsFor(first), 1);
    EXPECT_EQ(rowsFor(second), 1);

    // Nothing is pending any more: the next refresh lists it as usual.
    library->refresh();
    clock().runAll();
    EXPECT_EQ(rowsFor(first), 1);
    EXPECT_EQ(library->objects.size(), 2);
}
