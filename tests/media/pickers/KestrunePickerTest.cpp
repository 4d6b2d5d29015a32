// The picture picker: a pick in either tab closes the picker and then
// reaches the delegate exactly once; the Files tab (the embedded file dialog)
// delivers a picture file round-tripped through PNG. A cancel in either tab
// (Escape too) closes it with nothing delivered; an unreadable file or a file
// that is no picture delivers nothing and leaves the picker up.

#include "media/KestrunePicker.h"
#include "PickerFixture.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/PhotoLibraryGrid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <sys/stat.h>

namespace {

using picker_test::solid;

// Stands in for the picker's delegate and notes both the picture and the thread it arrived on. The
// fixture attaches one such recorder to a picker and presents it; a test then acts on the Photos
// or Files tab, drains the clock and compares deliveries with the dismissals seen by a
// PresentationRecorder. The two tabs differ on failure: the Photos tab closes the picker before
// the picture is loaded, while the Files tab closes it only once a picture could be read.
class Recorder : public KestrunePickerDelegate {
public:
    void importPhoto(const QImage& image) override
    {
        photos << image;
        onMainThread << (QThread::currentThread() == qApp->thread());
    }
    QList<QImage> photos;
    // Runs parallel to photos: the entry at an index belongs to the picture at the same index.
    QList<bool> onMainThread;
};

// The recorder is a fixture member, so it outlives the test body, and deliveries from several
// pickers in one test add up in the same list.
class KestrunePickerTest : public picker_test::PickerTest {
protected:
    // The delegate is set before presenting, so no pick can come in without a receiver. Callers
    // that close the picker hold the result in a QPointer, because it may be destroyed on closing.
    KestrunePicker* presentPicker()
    {
        auto* picker = new KestrunePicker;
        picker->photoDelegate = &delegate;
        present(picker);
        return picker;
    }
    Recorder delegate;
};

TEST_F(KestrunePickerTest, ItShowsAPhotosAndAFilesTabWhateverTheCameraFlagSays)
{
    platform::ui::PresentationRecorder recorder(true);
    // The flag is set before the picker is presented, and both values must lead to the same two
    // tabs.
    for (bool camera : {false, true}) {
        auto* picker = new KestrunePicker;
        picker->showCamera = camera;
        present(picker);
        ASSERT_EQ(picker->tabs()->count(), 2);
        EXPECT_EQ(picker->tabs()->tabText(0), QStringLiteral("Photos"));
        EXPECT_EQ(picker->tabs()->tabText(1), QStringLiteral("Files"));
        EXPECT_EQ(picker->tabs()->widget(1), picker->filesTab());
        // The Files tab is a non-native file dialog laid into the tab.
        QFileDialog* dialog = picker->filesTab()->fileDialog();
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // A QFileDialog is normally a window of its own; as a plain child widget it lies inside
        // the tab.
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // Closes this round's picker so that the next one is not presented on top of it.
        platform::ui::Presenter::dismiss(picker, false);
        clock().runAll();
    }
}

TEST_F(KestrunePickerTest, APhotosPickClosesThePickerFirstThenDeliversExactlyOnePicture)
{
    // The two pictures differ in colour and orientation, so size and pixel both show which one was
    // delivered. The blue one is added last and therefore sits in tile 0.
    addPhoto(solid(Qt::red, 300, 200));
    addPhoto(solid(Qt::blue, 200, 300));
    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    ASSERT_EQ(picker->photosTab()->assets().size(), 2);
    // One item at a time: no Add button, a click chooses.
    EXPECT_FALSE(picker->photosTab()->addButton()->isVisibleTo(picker->photosTab()));
    QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
    // Checked before the clock runs: the dismissal is already recorded by the click, while the
    // picture is still to be loaded.
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(delegate.photos.isEmpty()); // loaded on a global queue
    clock().runAll();
    // The pointer is null if the picker has been deleted, and a picker that still exists must no
    // longer be presented.
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    ASSERT_EQ(delegate.photos.size(), 1);
    EXPECT_EQ(delegate.photos[0].size(), QSize(200, 300)); // newest first
    EXPECT_EQ(delegate.photos[0].pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(KestrunePickerTest, APhotosCancelClosesThePickerWithNothingDelivered)
{
    addPhoto(solid(Qt::red, 30, 20));
    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    QTest::mouseClick(picker->photosTab()->cancelButton(), Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    EXPECT_TRUE(delegate.photos.isEmpty());
}

TEST_F(KestrunePickerTest, AnEmbeddedPickerDeliversWithoutClosingTheScreenItLiesIn)
{
    addPhoto(solid(Qt::red, 30, 20));
    platform::ui::PresentationRecorder recorder(true);
    auto* screen = new QWidget;
    present(screen);
    QPointer<QWidget> shown(screen);
    // Made as a child of the screen and shown, never presented itself. There is nothing of its own
    // to dismiss, and a dismissal passed up to the screen would close its surroundings.
    auto* picker = new KestrunePicker(screen);
    picker->photoDelegate = &delegate;
    picker->show();
    ASSERT_TRUE(picker->photosTab()->tileButton(0));
    QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(delegate.photos.size(), 1);
    // Without this, a picker that closed its host after delivering would go unnoticed.
    EXPECT_TRUE(recorder.dismissals.isEmpty());
    EXPECT_TRUE(shown && platform::ui::Presenter::isPresented(shown));
}

TEST_F(KestrunePickerTest, APhotosItemThatIsNoPictureDeliversNothing)
{
    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    const QString bogus = writeFile(folder(QStringLiteral("in")) + QStringLiteral("/bogus.png"), "not a picture");
    // Hands the result to the tab directly, since the bad file is not in the library and has no
    // tile to click. The picker still closes, because the Photos tab dismisses it before the file
    // turns out to be unreadable.
    picker->photosTab()->finishPicking({platform::ui::PhotoPickerResult::forFile(bogus)});
    clock().runAll();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    EXPECT_TRUE(delegate.photos.isEmpty());
}

TEST_F(KestrunePickerTest, TheFilesTabDeliversAPickedPictureOnTheMainThreadAndCloses)
{
    const QString dir = folder(QStringLiteral("files"));
    // Non-premultiplied pixels keep green at exactly 200 beside an alpha of 128. Premultiplied
    // storage would hold about 100 and give back 199, which would fail the comparison below.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(0, 200, 0, 128));
    const QString path = dir + QStringLiteral("/picked.png");
    ASSERT_TRUE(picture.save(path));

    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    picker->tabs()->setCurrentIndex(1);
    QFileDialog* dialog = picker->filesTab()->fileDialog();
    dialog->setDirectory(dir);
    dialog->selectFile(path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(delegate.photos.size(), 1);
    EXPECT_TRUE(delegate.onMainThread[0]);
    EXPECT_EQ(delegate.photos[0].size(), QSize(40, 30));
    EXPECT_EQ(delegate.photos[0].pixelColor(3, 3).green(), 200);
    // The half transparency must survive the trip through PNG; a format without alpha would return
    // 255.
    EXPECT_EQ(delegate.photos[0].pixelColor(3, 3).alpha(), 128);
    // The picker closes, as after a pick in the Photos tab.
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    ASSERT_EQ(recorder.dismissals.size(), 1);
    // The dismissed screen has to be the whole picker, not the file dialog embedded in it.
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("KestrunePicker"));
}

TEST_F(KestrunePickerTest, CancelOrEscapeInTheFilesTabClosesThePickerWithNothingDelivered)
{
    struct Case {
        const char* name;
        bool escape;
    };
    // Both ways end in the dialog's rejection: QDialog treats Escape as a reject, just like the
    // Cancel button.
    for (const Case& c : {Case{"the Cancel button", false}, Case{"the Escape key", true}}) {
        SCOPED_TRACE(c.name);
        // Created anew in each round, so the expected count of one dismissal applies to this round
        // only.
        platform::ui::PresentationRecorder recorder(true);
        QPointer<KestrunePicker> picker = presentPicker();
        picker->tabs()->setCurrentIndex(1);
        QFileDialog* dialog = picker->filesTab()->fileDialog();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        if (c.escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        clock().runAll();
        EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
        EXPECT_EQ(recorder.dismissals.size(), 1);
        EXPECT_TRUE(delegate.photos.isEmpty());
        // Deferred deletions wait for an event loop that the test does not enter. Flushing them
        // here destroys a picker released with deleteLater before the next round starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(KestrunePickerTest, AFileThatIsNoReadablePictureInTheFilesTabDeliversNothingAndKeepsThePicker)
{
    const QString dir = folder(QStringLiteral("files"));
    const QString text = writeFile(dir + QStringLiteral("/notes.png"), "not a picture");
    const QString truncated = dir + QStringLiteral("/half.png");
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        solid(Qt::red, 64, 64).save(&buffer, "PNG");
        // Keeps only the first third of a valid PNG, so the data starts out like a picture and
        // then breaks off.
        writeFile(truncated, png.left(png.size() / 3));
    }
    const QString fifo = dir + QStringLiteral("/pipe.png");
    // Opening a pipe for reading blocks until a writer appears, and there is none. An import that
    // simply opened the path would hang the test, so the file type has to be checked first.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    picker->tabs()->setCurrentIndex(1);
    QFileDialog* dialog = picker->filesTab()->fileDialog();

    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"no picture", text},
        {"a truncated picture", truncated},
        {"a pipe, no regular file", fifo},
        {"a folder", dir},
        {"a missing file", dir + QStringLiteral("/gone.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes the path straight to the tab, because the dialog itself would enter a folder and
        // refuse a missing file. The same picker takes all five cases in turn, so it must remain
        // usable after each failure.
        picker->filesTab()->documentsPicked({c.path});
        clock().runAll();
    }
    // Checked once after the loop: the delegate's list and the recorder cover all five cases
    // together, and a single delivery or dismissal among them would fail here.
    EXPECT_TRUE(delegate.photos.isEmpty());
    EXPECT_TRUE(picker && platform::ui::Presenter::isPresented(picker));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays ready for another pick";
    EXPECT_TRUE(recorder.dismissals.isEmpty());
}

} // namespace
