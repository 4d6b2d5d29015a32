// The picture picker: the Photos tab lists the photo library newest first and
// a pick there closes the picker and reaches the delegate exactly once; the
// Files tab delivers a chosen picture file, and a cancel or a file that is no
// picture delivers nothing and leaves the picker open.
#include "browse/home/KestrunePicker.h"

#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class Recorder : public KestrunePickerDelegate {
public:
    void importPhoto(const QImage& image) override { photos << image; }
    QList<QImage> photos;
};

class KestrunePickerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        files = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(files);
        host = std::make_unique<QWidget>();
        host->resize(1600, 1300);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        clock().runAll();
        platform::ui::FilePicker::setOverride(nullptr);
        platform::PhotoLibrary::resetShared();
    }

    void addPhoto(const QImage& image)
    {
        bool added = false;
        platform::PhotoLibrary::shared().performChangesCreatingAsset(
            image, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        clock().runAll();
        ASSERT_TRUE(added);
    }

    // A new picker presented over the host as the screens present it.
    KestrunePicker* presentPicker()
    {
        auto* picker = new KestrunePicker;
        picker->photoDelegate = &delegate;
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(picker, host.get(), options);
        return picker;
    }

    std::shared_ptr<platform::ui::ScriptedFilePicker> files;
    std::unique_ptr<QWidget> host;
    Recorder delegate;
};

TEST_F(KestrunePickerTest, ItHasAPhotosAndAFilesTabWhateverTheCameraFlagSays)
{
    for (bool camera : {false, true}) {
        KestrunePicker picker;
        picker.showCamera = camera;
        picker.show();
        ASSERT_EQ(picker.tabs()->count(), 2);
        EXPECT_EQ(picker.tabs()->tabText(0), QStringLiteral("Photos"));
        EXPECT_EQ(picker.tabs()->tabText(1), QStringLiteral("Files"));
    }
}

TEST_F(KestrunePickerTest, APhotosPickClosesThePickerAndReachesTheDelegateOnce)
{
    addPhoto(solid(Qt::red, 300, 200));
    addPhoto(solid(Qt::blue, 200, 300));
    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    ASSERT_EQ(picker->photosTab()->assets().size(), 2);
    ASSERT_TRUE(picker->photosTab()->tileButton(0));
    QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(delegate.photos.isEmpty()); // decoded on a global queue
    clock().runAll();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    ASSERT_EQ(delegate.photos.size(), 1);
    // The newest picture comes first.
    EXPECT_EQ(delegate.photos[0].size(), QSize(200, 300));
    EXPECT_EQ(delegate.photos[0].pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(KestrunePickerTest, CancelInThePhotosTabClosesThePickerWithNothingDelivered)
{
    addPhoto(solid(Qt::red, 30, 20));
    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    QTest::mouseClick(picker->photosTab()->cancelButton(), Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(delegate.photos.isEmpty());
}

TEST_F(KestrunePickerTest, AnEmbeddedPickerDeliversWithoutClosingTheScreenItLiesIn)
{
    addPhoto(solid(Qt::red, 30, 20));
    platform::ui::PresentationRecorder recorder(true);
    auto* screen = new QWidget;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    platform::ui::Presenter::present(screen, host.get(), options);
    QPointer<QWidget> shown(screen);
    auto* picker = new KestrunePicker(screen);
    picker->photoDelegate = &delegate;
    picker->show();
    ASSERT_TRUE(picker->photosTab()->tileButton(0));
    QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(delegate.photos.size(), 1);
    EXPECT_TRUE(recorder.dismissals.isEmpty());
    EXPECT_TRUE(shown && platform::ui::Presenter::isPresented(shown));
}

TEST_F(KestrunePickerTest, TheFilesTabDeliversAPictureFileAndNothingElse)
{
    const QString folder = services().folders().documents();
    QDir().mkpath(folder);
    const QString picture = folder + QStringLiteral("/picked.png");
    ASSERT_TRUE(solid(Qt::green, 40, 30).save(picture));
    const QString text = folder + QStringLiteral("/notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    platform::ui::PresentationRecorder recorder(true);
    QPointer<KestrunePicker> picker = presentPicker();
    picker->tabs()->setCurrentIndex(1);
    struct Case {
        const char* name;
        std::optional<QString> answer;
        int delivered;
    };
    const QList<Case> cases = {
        {"cancel", std::nullopt, 0},
        {"no picture", text, 0},
        {"a picture", picture, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->enqueueAnswer(c.answer);
        QTest::mouseClick(picker->chooseFileButton(), Qt::LeftButton);
        clock().runAll();
        EXPECT_EQ(delegate.photos.size(), c.delivered);
        EXPECT_TRUE(picker && platform::ui::Presenter::isPresented(picker));
    }
    ASSERT_EQ(files->requests().size(), 3);
    EXPECT_EQ(files->requests()[0].typeIdentifiers, KestrunePicker::imageTypes());
    EXPECT_EQ(delegate.photos[0].pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(recorder.dismissals.isEmpty());
}

} // namespace
