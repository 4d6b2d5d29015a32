// The image well: a click opens the photo picker, a pick or a drop brings in
// a picture scaled down to a longer side of 1024 (smaller ones as they are);
// of several dropped items the first counts, and what is no picture is refused.
#include "media/ImportImageButton.h"

#include "PickerFixture.h"
#include "platform/ui/PhotoLibraryGrid.h"

#include "platform/ui/ImagePickerViewController.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

using picker_test::solid;

// Drives the image well with synthetic mouse clicks and drop events and reads the outcome from
// importedImage. Clicks go through a real picker presented on the host, whose result arrives only
// once the clock is drained. Drops are sent as events and take effect within the call, so those
// tests check the picture without running the clock. Test pictures differ in size and often in
// colour, which tells which one came in.
class ImportImageButtonTest : public picker_test::PickerTest {
protected:
    // Sends a drop of `data` to the well; whether it was accepted.
    bool drop(ImportImageButton& button, QMimeData& data)
    {
        const QPointF at = QRectF(button.rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event comes first, as in a real drag, but its verdict is not looked at: the
        // result reflects the drop event alone. sendEvent is synchronous, so events on the stack
        // that point to the caller's data are enough.
        QCoreApplication::sendEvent(&button, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &event);
        return event.isAccepted();
    }
};

TEST_F(ImportImageButtonTest, APickedPictureArrivesScaledDownToALongerSideOf1024)
{
    struct Case {
        QSize picked;
        QSize arrives;
    };
    // 4000x3000 scales by 1024/4000 = 0.256, which gives 1024x768. 800x600 is already under the
    // limit and is not enlarged.
    const Case cases[] = {{{4000, 3000}, {1024, 768}}, {{800, 600}, {800, 600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.width());
        // Starts the round with an empty library, so that tile 0 is this round's picture. The
        // authorization is set after the reset because it belongs to the shared library, and the
        // photo is added only after the folder is cleared.
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        QDir(services().folders().photoLibrary()).removeRecursively();
        addPhoto(solid(Qt::magenta, c.picked.width(), c.picked.height()));

        platform::ui::PresentationRecorder recorder(true);
        ImportImageButton button(QStringLiteral("First Frame"), 200, host.get());
        button.resize(400, 232);
        button.show();
        QSignalSpy changed(&button, &ImportImageButton::importedImageChanged);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        ASSERT_TRUE(button.picker());
        EXPECT_EQ(recorder.presentations.last().screen, button.picker());
        // A QPointer turns null when the picker is destroyed, so the check after the pick holds
        // whether the picker was deleted or merely dismissed.
        QPointer<KestrunePicker> picker = button.picker();
        ASSERT_TRUE(picker->photosTab());
        ASSERT_TRUE(picker->photosTab()->tileButton(0));
        QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
        clock().runAll();
        EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
        // One pick must emit the change signal once, not once for loading and again for scaling.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(button.importedImage().size(), c.arrives);
        EXPECT_EQ(button.importedImage().pixelColor(5, 5), QColor(Qt::magenta));
    }
}

TEST_F(ImportImageButtonTest, ThePickerOffersFilesAndASecondClickOpensNoSecondOne)
{
    const QString path = folder(QStringLiteral("files")) + QStringLiteral("/wide.png");
    ASSERT_TRUE(solid(Qt::cyan, 3000, 1500).save(path));
    platform::ui::PresentationRecorder recorder(true);
    ImportImageButton button(QStringLiteral("Import an image"), 200, host.get());
    button.resize(400, 232);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    // The first picker is still open here, because the clock has not run and nothing was chosen.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_EQ(recorder.presentations.size(), 1) << "one picker, however often the well is clicked";
    QPointer<KestrunePicker> picker = button.picker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->tabs()->count(), 2);
    EXPECT_EQ(picker->tabs()->tabText(1), "Files");

    picker->tabs()->setCurrentIndex(1);
    QFileDialog* dialog = picker->filesTab()->fileDialog();
    dialog->selectFile(path);
    // The dialog is made of ordinary child widgets, so its Open button can be found and clicked
    // like any other.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    // 3000x1500 has a ratio of two to one, so a longer side of 1024 leaves 512 for the shorter.
    EXPECT_EQ(button.importedImage().size(), QSize(1024, 512));
    EXPECT_EQ(button.importedImage().pixelColor(5, 5), QColor(Qt::cyan));

    // Once it has gone, a click opens it again.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    // The recorder has counted since the first click, so two means exactly one new picker.
    EXPECT_EQ(recorder.presentations.size(), 2);
}

TEST_F(ImportImageButtonTest, ADropBringsInTheFirstItemWhenItIsAPicture)
{
    const QString dir = folder(QStringLiteral("drops"));
    const QString big = dir + QStringLiteral("/big.jpg");
    ASSERT_TRUE(solid(Qt::yellow, 4000, 3000).save(big, "JPEG", 90));
    const QString small = dir + QStringLiteral("/small.png");
    ASSERT_TRUE(solid(Qt::cyan, 800, 600).save(small));
    // Named like a picture but holding text, so a check of the suffix alone would wrongly accept
    // it.
    const QString text = writeFile(dir + QStringLiteral("/text.png"), "no picture");

    // Built without a presenting screen, which drops do not need.
    ImportImageButton button(QStringLiteral("Import an image"), 200);
    button.resize(400, 232);

    QMimeData two;
    // The size reveals which item was used: the first arrives as 1024x768, the second would arrive
    // as 800x600.
    two.setUrls({QUrl::fromLocalFile(big), QUrl::fromLocalFile(small)});
    EXPECT_TRUE(drop(button, two));
    EXPECT_EQ(button.importedImage().size(), QSize(1024, 768));

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(small)});
    EXPECT_TRUE(drop(button, one));
    EXPECT_EQ(button.importedImage().size(), QSize(800, 600));
    EXPECT_EQ(button.importedImage().pixelColor(1, 1), QColor(Qt::cyan));

    // Refused drops leave the picture as it was.
    QMimeData firstIsText;
    // The second item is a valid picture, yet the drop is refused: the well does not search on for
    // a usable one. Had it taken that picture, the size check below would find 1024x768.
    firstIsText.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(big)});
    EXPECT_FALSE(drop(button, firstIsText));
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    EXPECT_FALSE(drop(button, plain));
    // Carries no formats at all, neither URLs nor image data.
    QMimeData empty;
    EXPECT_FALSE(drop(button, empty));
    EXPECT_EQ(button.importedImage().size(), QSize(800, 600));

    // Picture bytes dropped as data count too.
    QByteArray png;
    // The buffer writes into png and must be open before save can use it as a device.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solid(Qt::darkRed, 2048, 512).save(&buffer, "PNG");
    QMimeData data;
    data.setData(QStringLiteral("image/png"), png);
    EXPECT_TRUE(drop(button, data));
    // 2048x512 is halved, so dropped bytes pass through the same size limit as files.
    EXPECT_EQ(button.importedImage().size(), QSize(1024, 256));
}

} // namespace
