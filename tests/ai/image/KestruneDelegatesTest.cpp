// The root tab bar as the owner of the generative screens: what it does with
// each request those screens hand it.
#include "ai/image/KestruneDelegate.h"
#include "app/QuennelViewController.h"
#include "editor/QuennelViewDelegate.h"
#include "storage/PDLEntry.h"
#include "support/TestEnvironment.h"

#include <QImage>

namespace {

// Stands in for the editor. Each singleImageSelectedNew call appends to three lists at once, so
// one index reads the same call in images, metadata and segmentations.
struct RecordingEditor : QuennelViewDelegate {
    QList<QImage> images;
    QList<bool> segmentations;
    QList<QVariantMap> metadata;
    QStringList opened;

    void singleImageSelectedNew(const QImage& image, const QVariantMap& meta, bool doSegmentation) override
    {
        images.append(image);
        metadata.append(meta);
        segmentations.append(doSegmentation);
    }
    void openDocumentAtURL(const QString& fileURL) override { opened.append(fileURL); }
};

class TabBarAsOwnerTest : public testing_support::ServicesTest {};

} // namespace

TEST_F(TabBarAsOwnerTest, ImagesAndProjectsGoToTheEditorPromptsAndVideosGoNowhere)
{
    RecordingEditor editor;
    QuennelViewController tabBar;
    tabBar.quennelViewDelegate = &editor;
    // Calls go through the KestruneDelegate interface, as they would from a screen that knows its
    // owner only by that type.
    KestruneDelegate& owner = tabBar;

    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    owner.useImage(picture, QStringLiteral("a red square"));
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0], picture);
    // The prompt is not forwarded: the editor gets the picture with empty metadata and no
    // segmentation.
    EXPECT_TRUE(editor.metadata[0].isEmpty());
    EXPECT_FALSE(editor.segmentations[0]);

    auto entry = std::make_shared<PDLEntry>(QStringLiteral("/projects/Vistaloom_A.vlm"), nullptr, 1u, std::nullopt);
    owner.openProject(entry);
    // A null entry must be ignored, so the list below still holds one path.
    owner.openProject(nullptr);
    EXPECT_EQ(editor.opened, QStringList{QStringLiteral("/projects/Vistaloom_A.vlm")});

    owner.createImage(QStringLiteral("again"));
    owner.createVideo(picture);
    // Both counts were already 1, so a forwarded prompt or video would show as 2.
    EXPECT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.opened.size(), 1);
}
