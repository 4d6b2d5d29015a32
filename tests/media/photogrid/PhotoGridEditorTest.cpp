// The photo grid over the real editor: the editor presents it full screen, a
// click on a thumbnail makes that photo the editor's base photo, a photo
// with a depth map does too, and cancel leaves the editor as it was.
#include "app/coordinator/CoordinatorFixture.h"

#include "canvas/view/CanvasImageView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "fixtures/JpegFixture.h"
#include "media/photogrid/PDLCustomImagePicker.h"
#include "media/photogrid/PDLPhotoPickerCell.h"
#include "platform/photos/GpsExif.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

// The fixture joins the coordinator's editor to the program's own photo library. Each test adds
// photos, opens the picker through the editor, acts on it, then settles and looks at the editor's
// image.
class PhotoGridEditorTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // These instances outlive a single test, so what an earlier one left is discarded first.
        // The new render core is installed before the base SetUp, so whatever that builds already
        // meets it.
        OELoadManager::resetShared();
        KestruneData::resetShared();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        CoordinatorFixture::SetUp();
        // A context is made only when none exists after the base SetUp; one that is already there
        // is kept.
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    }
    void TearDown() override
    {
        // The base goes first, while the shared objects still exist. The provider is cleared
        // before the core is reset, so nobody can ask it for a core that is being dropped.
        CoordinatorFixture::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        KestruneData::resetShared();
        OELoadManager::resetShared();
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failure leaves only this
    // helper, and the calling test runs on.
    void add(const QByteArray& bytes)
    {
        bool added = false;
        // The callback writes to a local by reference, so the clock has to run it before this
        // function returns.
        platform::PhotoLibrary::shared().performChangesCreatingImageAsset(
            bytes, QString(), [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        clock().runAll();
        ASSERT_TRUE(added);
    }

    // Gives the first picker among the recorded presentations, or null when the editor presented
    // none.
    PDLCustomImagePicker* openPicker()
    {
        editor->presentCustomImagePicker();
        clock().runAll();
        for (const auto& record : recorder->presentations)
            if (auto* picker = qobject_cast<PDLCustomImagePicker*>(record.screen.data()))
                return picker;
        return nullptr;
    }

    // The clock runs first, since its callbacks may schedule deletions. The posted deletions are
    // then carried out by hand, which is what lets a QPointer to a closed picker turn null.
    void settle()
    {
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QImage solid(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST_F(PhotoGridEditorTest, AClickedPhotoBecomesTheEditorsBasePhoto)
{
    add(gps_exif::jpeg(solid(QColor(20, 200, 40), 90, 60)));
    // Portrait and red, against the landscape green one before it, so size and colour both tell
    // which photo arrived.
    add(gps_exif::jpeg(solid(QColor(220, 30, 30), 60, 90)));  // the newest, shown first
    QPointer<PDLCustomImagePicker> picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(platform::ui::Presenter::presentingScreen(picker), editor.get());
    EXPECT_EQ(platform::ui::Presenter::style(picker), platform::ui::PresentationStyle::fullScreen);
    ASSERT_EQ(picker->numberOfItems(), 2);

    QTest::mouseClick(picker->collectionView->widget(), Qt::LeftButton, {},
                      picker->cellForItem(0)->geometry().center());
    settle();
    EXPECT_FALSE(picker);
    const QImage base = editor->imageView->image();
    ASSERT_EQ(base.size(), QSize(60, 90));
    // The limits leave room for JPEG loss: red 220 stays above 180 and green 30 below 80, while
    // the other photo would give red 20 and green 200.
    EXPECT_GT(base.pixelColor(30, 45).red(), 180);
    EXPECT_LT(base.pixelColor(30, 45).green(), 80);
}

TEST_F(PhotoGridEditorTest, APhotoWithDepthBecomesTheBasePhotoToo)
{
    using namespace photo_fixtures::jpeg;
    add(multiPicture(photo(), focusXmp, {auxPicture(gradient(32, 24), "urn:x-test:depth")}));
    QPointer<PDLCustomImagePicker> picker = openPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->numberOfItems(), 1);
    picker->didSelectItem(0);
    settle();
    EXPECT_FALSE(picker);
    EXPECT_EQ(editor->imageView->image().size(), photo().size());
}

TEST_F(PhotoGridEditorTest, CancelLeavesTheEditorAsItWas)
{
    add(gps_exif::jpeg(solid(Qt::blue, 40, 30)));
    const QImage before = editor->imageView->image();
    QPointer<PDLCustomImagePicker> picker = openPicker();
    ASSERT_TRUE(picker);
    picker->cancelButton->click();
    settle();
    EXPECT_FALSE(picker);
    // Copies of a QImage share their cache key until one is changed, so an equal key shows that
    // the image was neither replaced nor redrawn, even with equal pixels.
    EXPECT_EQ(editor->imageView->image().cacheKey(), before.cacheKey());
}

} // namespace
