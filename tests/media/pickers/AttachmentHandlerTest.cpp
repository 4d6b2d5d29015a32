// The attachment handler: a picked picture goes to its block; a picked video
// is compressed to an H.264 QuickTime movie of at most 1280 x 720 named
// "<UUID>.MOV" in the temporary folder, and that file goes to the video block;
// a video that cannot be read delivers nothing; a picked file goes to the file
// block; the pickers close on the presenting screen.
#include "media/AttachmentHandler.h"

#include "PickerFixture.h"
#include "platform/media/VideoReader.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/ScriptedFilePicker.h"

#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

using picker_test::solid;

// Checks the handler from outside: callback blocks append what they receive to local lists, so
// both a missing and a doubled delivery show up in the counts. Results enter either straight
// through imagePickerFinished or through a picker the handler presents on currentVC. Compression
// and loading are queued, so a test drains the fixture's clock before it looks at the lists. The
// size calculation is static and is checked alone, without a picker or a video.
class AttachmentHandlerTest : public picker_test::PickerTest {};

TEST_F(AttachmentHandlerTest, CompressedSizesFitInside1280By720AndStayEven)
{
    struct Row {
        QSize in;
        QSize out;
    };
    // The scale is the smaller of 1280/width and 720/height, never above 1, and odd results go up
    // to the next even number. 1080x1920 scales by 0.375 to 405x720 and becomes 406x720; 321x241
    // is not enlarged but becomes 322x242. A size with a zero side yields the default, invalid
    // QSize.
    const Row rows[] = {
        {{1920, 1080}, {1280, 720}}, {{3840, 2160}, {1280, 720}}, {{1080, 1920}, {406, 720}},
        {{4000, 3000}, {960, 720}},  {{640, 480}, {640, 480}},    {{321, 241}, {322, 242}},
        {{0, 100}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AttachmentHandler::compressedSize(row.in), row.out) << row.in.width() << "x" << row.in.height();
}

TEST_F(AttachmentHandlerTest, APickedVideoArrivesCompressedAsAQuickTimeMovie)
{
    // Four frames that last 0.4 seconds together, so one frame takes 0.1 seconds.
    const QString source = writeVideo(folder(QStringLiteral("in")) + QStringLiteral("/big.mp4"), QSize(1920, 1080), 4);
    AttachmentHandler handler;
    handler.currentVC = host.get();
    QList<QString> videos;
    QList<QImage> images;
    handler.videoPickedBlock = [&videos](const QString& file) { videos << file; };
    handler.imagePickedBlock = [&images](const QImage& image) { images << image; };

    // A null image together with a path is what marks the result as a video.
    handler.imagePickerFinished({QImage(), source});
    EXPECT_TRUE(videos.isEmpty()); // compressed on a global queue first
    clock().runAll();
    EXPECT_TRUE(images.isEmpty());
    ASSERT_EQ(videos.size(), 1);
    const QFileInfo out(videos[0]);
    EXPECT_EQ(out.absolutePath(), QFileInfo(services().folders().temporary()).absoluteFilePath());
    // 36 characters are the 32 hex digits and four hyphens of a UUID. QUuid's default text is
    // lower case and in braces, so it would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}\\.MOV$")).match(out.fileName()).hasMatch())
        << out.fileName().toStdString();
    QFile file(videos[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first four bytes hold the box length and are cut off. What follows is the box type and
    // the major brand, which is padded with two spaces to four characters; an MP4 brand would fail
    // here.
    EXPECT_EQ(file.read(12).mid(4), QByteArray("ftypqt  ")); // a QuickTime file
    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(videos[0])) << reader.errorString().toStdString();
    EXPECT_EQ(reader.frameSize(), QSize(1280, 720));
    EXPECT_NEAR(reader.duration().seconds(), 0.4, 0.01);
    // 0.35 seconds lies inside the fourth frame, which runs from 0.3 to 0.4.
    const std::optional<QImage> last = reader.frameAt(platform::media::MediaTime::fromSeconds(0.35));
    ASSERT_TRUE(last);
    // Lossy encoding shifts colours a little, so the centre pixel is held to a threshold instead
    // of an exact blue.
    EXPECT_GT(last->pixelColor(640, 360).blue(), 200); // the fourth frame is blue
}

TEST_F(AttachmentHandlerTest, APictureGoesToItsBlockAndAnUnreadableVideoDeliversNothing)
{
    // The suffix claims a movie while the content is plain text, so the refusal has to come from
    // reading the file.
    const QString bogus = writeFile(folder(QStringLiteral("in")) + QStringLiteral("/bogus.mov"), "no movie here");
    AttachmentHandler handler;
    QList<QString> videos;
    QList<QImage> images;
    handler.videoPickedBlock = [&videos](const QString& file) { videos << file; };
    handler.imagePickedBlock = [&images](const QImage& image) { images << image; };
    handler.imagePickerFinished({solid(Qt::red, 8, 6), QString()});
    handler.imagePickerFinished({QImage(), bogus});
    clock().runAll();
    // Exactly one picture also proves that the failed video does not reach the image block as a
    // null image.
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(8, 6));
    EXPECT_TRUE(videos.isEmpty());
    // A failed compression must not leave a partial output file behind.
    EXPECT_TRUE(QDir(services().folders().temporary()).entryList(QDir::Files).isEmpty());
}

TEST_F(AttachmentHandlerTest, ThePickersArePresentedOnTheCurrentScreenAndClosedThere)
{
    addPhoto(solid(Qt::green, 20, 10));
    platform::ui::PresentationRecorder recorder(true);
    AttachmentHandler handler;
    handler.currentVC = host.get();
    QList<QImage> images;
    QList<QString> files;
    handler.imagePickedBlock = [&images](const QImage& image) { images << image; };
    handler.filePickedBlock = [&files](const QString& file) { files << file; };

    handler.presentPhotoPicker({platform::ui::PhotoPickerConfiguration::Filter::images, 1});
    // The cast gives null for another kind of screen, and the assertion then ends the test before
    // the grid is used.
    auto* grid = qobject_cast<platform::ui::PhotoLibraryGrid*>(recorder.presentations.last().screen);
    ASSERT_TRUE(grid);
    QTest::mouseClick(grid->tileButton(0), Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(20, 10));
    EXPECT_EQ(recorder.dismissals.size(), 1);

    // The test keeps its own shared pointer, so the recorded requests can still be read after the
    // override is removed.
    auto files_ = std::make_shared<platform::ui::ScriptedFilePicker>();
    platform::ui::FilePicker::setOverride(files_);
    // The answer has to be queued before the picker is presented, since the script supplies it in
    // place of a user.
    files_->enqueueAnswer(QStringLiteral("/some/where.txt"));
    handler.presentDocumentPicker({QStringLiteral("public.plain-text")});
    clock().runAll();
    // Removed before the assertions: a failing ASSERT returns at once and would leave the override
    // in place for later tests.
    platform::ui::FilePicker::setOverride(nullptr);
    EXPECT_EQ(files, QList<QString>{QStringLiteral("/some/where.txt")});
    ASSERT_EQ(files_->requests().size(), 1);
    EXPECT_EQ(files_->requests()[0].typeIdentifiers, QStringList{QStringLiteral("public.plain-text")});
}

TEST_F(AttachmentHandlerTest, APresentedScreenThatOpensThePickerStaysWhenThePickerCloses)
{
    addPhoto(solid(Qt::blue, 20, 10));
    auto* screen = new QWidget;
    platform::ui::Presenter::present(screen, host.get(), {});
    clock().runAll();
    AttachmentHandler handler;
    // The picker opens from the middle of a stack: host, then screen, then grid. Closing must take
    // away the grid alone.
    handler.currentVC = screen;
    QList<QImage> images;
    handler.imagePickedBlock = [&images](const QImage& image) { images << image; };

    // The same handler serves both rounds, so the second one also shows that it can present again
    // after a pick.
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "picked" : "cancelled");
        handler.presentPhotoPicker({platform::ui::PhotoPickerConfiguration::Filter::images, 1});
        clock().runAll();
        auto* grid = qobject_cast<platform::ui::PhotoLibraryGrid*>(platform::ui::Presenter::topmostPresented(host.get()));
        ASSERT_TRUE(grid);
        EXPECT_EQ(platform::ui::Presenter::presentingScreen(grid), screen);
        if (pick)
            QTest::mouseClick(grid->tileButton(0), Qt::LeftButton);
        else
            handler.pickerCancelled();
        clock().runAll();
        EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
        EXPECT_EQ(platform::ui::Presenter::topmostPresented(host.get()), screen);
    }
    // One picture over both rounds: the pick delivered it and the cancel added none.
    EXPECT_EQ(images.size(), 1);
}

} // namespace
