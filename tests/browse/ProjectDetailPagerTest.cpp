// The project detail pager over project packages written by the library: the
// arrows and the ends of the list, the prompt box by photo shape, an empty
// prompt, paging between video and image projects, Get Last Frame on a
// generated video (saved, and refused by the photo library), Edit's order and
// Edit after a refresh of the list; and the whole road from a tap on the
// projects grid through the pager's Edit to the project in the editor.
#include "editor/projects/ProjectFixture.h"

#include "ai/image/KestruneUser.h"
#include "app/QuennelViewController.h"
#include "browse/home/ProjectDetailView2.h"
#include "browse/home/ProjectsGrid.h"
#include "browse/home/ProjectsView.h"
#include "browse/home/ProjectsViewHost.h"
#include "media/PairedMovieWriter.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/VideoSurface.h"
#include "widgets/controls/ZoomableModifier.h"

#include "ClipEncoder.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDataStream>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <QToolButton>
#include <QWindow>

using namespace project_test;
using platform::ui::DeviceIdiom;

namespace {

// Fills the image at once, because QImage's constructor leaves the pixels uninitialised. RGB32 has
// no alpha, so each frame or thumbnail made here is opaque.
QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The tests share one library, one store over it and one pager. The pager's five callbacks only
// append to `calls`, so a test can check which were used and in what order. Loading and delayed
// starts wait on clock(), which the tests step by hand; the media player alone runs in real time.
class PagerTest : public ProjectTest {
protected:
    void SetUp() override
    {
        // The media backend the program chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // The backend variable is set before this point because Qt Multimedia reads it once, when
        // it first loads its backend. A value already in the environment wins.
        ProjectTest::SetUp();
        // An in-memory backend keeps the tests off the machine's own clipboard, and lets the
        // copied prompt be read back.
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        idiom.emplace(DeviceIdiom::pad);
    }
    void TearDown() override
    {
        // The pager goes first, since its callbacks capture this fixture and it works on `store`.
        // What still waits on the clock then runs without it, while the idiom override and the
        // base fixture's services are still there.
        pager.reset();
        clock().runAll();
        idiom.reset();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        ProjectTest::TearDown();
    }

    // A project package; `age` orders the library (0 is the newest).
    QString addProject(int age, const QImage& picture, const std::optional<QString>& prompt = std::nullopt,
                       const QString& videoFilename = {})
    {
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        auto data = std::make_shared<PDLData>(picture);
        // No prompt and an empty prompt make different packages: nullopt leaves ipData unset,
        // while an empty string writes image properties whose prompt is empty. The empty-prompt
        // test needs both.
        if (prompt) {
            OEImageProperties properties;
            properties.prompt = *prompt;
            data->ipData = encoded(properties);
        }
        const QString name = library.getDocFilename2();
        const QString url = library.getDocURL(name);
        // A null picture cannot be scaled, so such a project gets a plain grey thumbnail. Other
        // pictures are stretched to 60 x 60 whatever their shape, which does not touch the photo
        // in `data`.
        const QImage thumbnail = picture.isNull() ? solid(Qt::gray, 60, 60) : picture.scaled(60, 60);
        EXPECT_TRUE(library.createNewObjectWithData3(
            data, std::make_shared<PDLMetadata>(thumbnail, QString(), videoFilename), url, name));
        // The entry is looked up by URL instead of assuming where the library put it. EXPECT_GE
        // does not stop the function, so the test below it keeps a failed lookup from indexing
        // with -1.
        const int index = library.indexOfEntryWithFileURL(url);
        EXPECT_GE(index, 0);
        // A higher age gives an earlier date: age 0 is second 1000000, age 2 is 999998, and age -1
        // is 1000001, newer than the rest. The date is set on the entry in memory only, so reading
        // the library again from disk replaces it.
        if (index >= 0)
            library.objects[index]->version = PDLFileVersion{QDateTime::fromSecsSinceEpoch(1000000 - age)};
        return url;
    }

    // A clip of three coloured frames in Documents, red, green, then blue.
    QString addVideoFile(const QString& name)
    {
        const QString path = services().folders().documents() + QLatin1Char('/') + name;
        clips::ClipEncoder encoder;
        // The helpers that return a value use EXPECT, not ASSERT, because a fatal GoogleTest
        // assertion can only be used in a function returning void.
        EXPECT_TRUE(encoder.open(path, 64, 48, 25, 25)) << qPrintable(encoder.errorString());
        // The order matters: the last-frame test looks for blue. Each colour has one channel at
        // 200 or more and the others at 40 or less, so thresholds such as 150 and 90 still tell
        // them apart after lossy encoding.
        for (QColor colour : {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220)})
            EXPECT_TRUE(encoder.addFrame(solid(colour, 64, 48)));
        EXPECT_TRUE(encoder.finish());
        return path;
    }

    // The same clip with a sound track: a second of a 440 Hz tone (16-bit
    // mono PCM at 8 kHz, written as a WAV file) muxed beside the video by the
    // program's own paired-movie writer.
    QString addVideoFileWithSound(const QString& name)
    {
        // The silent clip gets its own name, so the writer never reads from the path it is writing
        // to.
        const QString silent = addVideoFile(QStringLiteral("silent-") + name);
        const QString wav = services().folders().documents() + QStringLiteral("/tone.wav");
        {
            // The block around this part ends the life of `file`, which flushes and closes the WAV
            // before the movie writer opens it.
            constexpr int rate = 8000;
            QByteArray samples;
            QDataStream pcm(&samples, QIODevice::WriteOnly);
            // WAV numbers are little-endian, while QDataStream writes big-endian unless told
            // otherwise. The second stream below needs the same setting.
            pcm.setByteOrder(QDataStream::LittleEndian);
            // One sample for each k up to the rate makes exactly one second: 8000 samples of 2
            // bytes, 16000 bytes. The product starts with M_PI, so the division by `rate` is done
            // in floating point and not cut to an integer.
            for (int k = 0; k < rate; ++k)
                pcm << qint16(8000 * std::sin(2 * M_PI * 440 * k / rate));
            QFile file(wav);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setByteOrder(QDataStream::LittleEndian);
            // writeRawData puts down just the bytes given; streaming a string with << would add a
            // length in front and spoil the header.
            out.writeRawData("RIFF", 4);
            // The size field counts what follows it: 8 bytes of "WAVEfmt ", 4 for the format
            // length, 16 of format and 8 of data header make 36, plus the samples. For this tone
            // that is 16036.
            out << quint32(36 + samples.size());
            out.writeRawData("WAVEfmt ", 8);
            // The format block has to agree with the samples: PCM, one channel, 8000 samples a
            // second, 16000 bytes a second, 2 bytes a sample, 16 bits. A change to `rate` carries
            // through, but a change of sample width or channel count must be made here by hand.
            out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
                << quint16(16);
            out.writeRawData("data", 4);
            out << quint32(samples.size());
            out.writeRawData(samples.constData(), int(samples.size()));
        }
        const QString path = services().folders().documents() + QLatin1Char('/') + name;
        QString error;
        EXPECT_TRUE(media::PairedMovieWriter::write({silent, wav}, path, QStringLiteral("clip"), nullptr, &error))
            << qPrintable(error);
        return path;
    }

    // The pager over the library's rows, opened on row `selected`.
    ProjectDetailView2& openPager(int selected)
    {
        // The packages were added straight to the library, so the store has to be refreshed before
        // its rows can be counted. The selection is set before the pager is built, since the pager
        // gets its starting project from the store.
        store.refreshDocuments();
        EXPECT_LT(selected, store.documents().size());
        store.setSelectedDocument(store.documents()[selected]);
        pager = std::make_unique<ProjectDetailView2>(
            [this] { calls << QStringLiteral("recreate"); },
            [this] {
                // The URL is read at the moment of the call, so the recorded entry also proves
                // that the pager stored it before calling the host. Had it not been set, the entry
                // would be a bare "edit:".
                calls << QStringLiteral("edit:") + KestruneUser::shared().tempFileURL.value_or(QUrl()).toLocalFile();
            },
            [this] { calls << QStringLiteral("video"); }, [this] { calls << QStringLiteral("upscale"); },
            [this](bool presented) { calls << QStringLiteral("presented:%1").arg(presented); }, store);
        pager->resize(1200, 900);
        pager->show();
        // Until the clock moves, the page must still be loading. Tests that call openPager
        // therefore start with the package loaded and 0.01 s gone.
        EXPECT_TRUE(pager->isLoading);
        clock().advance(0.01); // the package is read and shown
        EXPECT_FALSE(pager->isLoading);
        return *pager;
    }

    // Reads the store's present order, so the same position can name another project after a
    // refresh.
    QString rowURL(int position) const { return store.documents()[position]->fileURL(); }

    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    // Declared before `pager`, so that it is destroyed after it: members go in reverse order, and
    // the pager holds on to this store.
    DocumentStore store;
    std::unique_ptr<ProjectDetailView2> pager;
    QStringList calls;
};

TEST_F(PagerTest, ArrowsStepThroughTheListAndStayAtItsEnds)
{
    const QString newest = addProject(0, photo(300, 200, Qt::red, Qt::red));
    const QString middle = addProject(1, photo(300, 200, Qt::green, Qt::green));
    const QString oldest = addProject(2, photo(300, 200, Qt::blue, Qt::blue));
    ProjectDetailView2& view = openPager(1);
    ASSERT_EQ(view.shownFileURL(), middle);
    // Both colours given to photo() are the same, so the exact green here can only come from the
    // middle project's picture.
    EXPECT_EQ(view.image.pixelColor(5, 5), QColor(Qt::green));

    struct Step {
        const char* name;
        bool right;
        QString expected;
    };
    // Starting from row 1 of three, the steps go to row 2, stay at 2, then to 1, to 0, and stay at
    // 0. Right means older, because the newest project is row 0.
    const QList<Step> steps = {
        {"right to the older", true, oldest},
        {"right at the oldest stays", true, oldest},
        {"left to the newer", false, middle},
        {"left again", false, newest},
        {"left at the newest stays", false, newest},
    };
    // The two steps that stay at an end are expected to load again like the others: the arrow
    // reloads the shown project and is not ignored.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(step.right ? view.rightArrow() : view.leftArrow(), Qt::LeftButton);
        EXPECT_TRUE(view.isLoading); // blurred until the package is read
        clock().advance(0.01);
        EXPECT_FALSE(view.isLoading);
        EXPECT_EQ(view.shownFileURL(), step.expected);
        // The store's selection has to move with the page, because other views of the store go by
        // it.
        ASSERT_TRUE(store.selectedDocument());
        EXPECT_EQ(store.selectedDocument()->fileURL(), step.expected);
    }
    // Paging is the pager's own affair: none of the host's callbacks may run, not even the one for
    // the presented flag.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PagerTest, WithOneProjectBothArrowsReloadIt)
{
    const QString only = addProject(0, photo(300, 200));
    ProjectDetailView2& view = openPager(0);
    // With a single row, both ends of the list are the same project, so each arrow must go through
    // a full load and come back to it.
    for (QToolButton* arrow : {view.leftArrow(), view.rightArrow()}) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_TRUE(view.isLoading);
        clock().advance(0.01);
        EXPECT_FALSE(view.isLoading);
        EXPECT_EQ(view.shownFileURL(), only);
    }
}

TEST_F(PagerTest, ThePromptBoxFollowsThePhotoShapeAndClicksToggleIt)
{
    struct Case {
        const char* name;
        QSize size;
        bool expanded;
    };
    // The box opens when the photo is at least as wide as it is tall. A square one, 200 x 200,
    // counts as open, and only the portrait starts folded to one line.
    const QList<Case> cases = {
        {"landscape", QSize(300, 200), true},
        {"square", QSize(200, 200), true},
        {"portrait", QSize(200, 300), false},
    };
    const QString text = QStringLiteral("a tall lighthouse on a rock at dusk, waves breaking, gulls wheeling");
    for (int k = 0; k < cases.size(); ++k)
        addProject(k, photo(cases[k].size.width(), cases[k].size.height()), text);
    ProjectDetailView2& view = openPager(0);
    for (int k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        // openPager has already loaded row 0, so only the later cases page on.
        if (k > 0) {
            view.showNext();
            clock().advance(0.01);
        }
        EXPECT_EQ(view.prompt, text);
        EXPECT_TRUE(view.promptBox()->isVisible());
        EXPECT_EQ(view.expandPrompt, cases[k].expanded);
        EXPECT_EQ(view.promptLineLimit(), cases[k].expanded ? 20 : 1);
        // The click also leaves the box in the opposite state for the next page. After the
        // landscape case it is folded, yet the square one must start open, which shows that each
        // load sets the state afresh from the photo.
        QTest::mouseClick(view.promptBox(), Qt::LeftButton);
        EXPECT_EQ(view.expandPrompt, !cases[k].expanded);
    }

    // Copy from the box's menu.
    view.copyPrompt();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), text);
}

TEST_F(PagerTest, NoPromptHidesTheBoxAndNothingOfThePreviousProjectStays)
{
    addProject(0, photo(300, 200), QStringLiteral("first prompt"));
    addProject(1, photo(300, 200), QStringLiteral(""));
    addProject(2, photo(300, 200));                                 // no image properties
    const QString bare = addProject(3, QImage(), QStringLiteral("x")); // no photo
    ProjectDetailView2& view = openPager(0);
    EXPECT_TRUE(view.promptBox()->isVisible());
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        view.showNext();
        clock().advance(0.01);
        EXPECT_FALSE(view.isLoading);
        // The third page does have a prompt, "x", so only the empty prompt and the missing
        // properties are checked for a hidden box.
        if (k < 3) {
            EXPECT_TRUE(view.prompt.isEmpty());
            EXPECT_FALSE(view.promptBox()->isVisible());
        }
    }
    // A package without a photo ends the blur with an empty picture.
    EXPECT_EQ(view.shownFileURL(), bare);
    // The page before this one had a 300 x 200 picture, so a null image here also means the old
    // picture was cleared.
    EXPECT_TRUE(view.image.isNull());
}

TEST_F(PagerTest, PagingBetweenVideoAndImageProjectsSwapsThePlayerAndTheActions)
{
    addVideoFile(QStringLiteral("clip.mp4"));
    addProject(0, photo(300, 200), QStringLiteral("a video"), QStringLiteral("clip.mp4"));
    addProject(1, photo(300, 200), QStringLiteral("a picture"));
    ProjectDetailView2& view = openPager(0);
    ASSERT_TRUE(view.isVideoProject());
    EXPECT_EQ(view.videoURL->toLocalFile(), services().folders().documents() + QStringLiteral("/clip.mp4"));
    EXPECT_TRUE(view.videoPanel()->isVisible());
    EXPECT_FALSE(view.imageZoom()->isVisible());
    EXPECT_TRUE(view.lastFrameButton()->isVisible());
    EXPECT_FALSE(view.editRow()->isVisible());
    // The source is set as soon as the project is loaded; the start itself comes later.
    EXPECT_EQ(view.player()->source(), *view.videoURL);
    // The start is due 0.2 s after the load. At 0.18 s nothing has been asked for, and the next
    // 0.02 s brings the single request.
    clock().advance(0.18);
    EXPECT_EQ(view.playRequests(), 0);
    clock().advance(0.02);
    EXPECT_EQ(view.playRequests(), 1);

    view.showNext();
    clock().advance(0.01);
    EXPECT_FALSE(view.isVideoProject());
    // Checked as "not playing" so that a paused player passes as well as a stopped one.
    EXPECT_NE(view.player()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_FALSE(view.videoPanel()->isVisible());
    EXPECT_TRUE(view.imageZoom()->isVisible());
    EXPECT_FALSE(view.lastFrameButton()->isVisible());
    EXPECT_TRUE(view.editRow()->isVisible());
    EXPECT_EQ(view.imageZoom()->minZoomScale, 1);
    EXPECT_EQ(view.imageZoom()->doubleTapZoomScale, 3);

    // Back to the video: it starts again 0.2 s later.
    view.showPrevious();
    clock().advance(0.01);
    ASSERT_TRUE(view.isVideoProject());
    // The count runs over the pager's whole life, so a second start on the same clip makes it 2.
    clock().advance(0.2);
    EXPECT_EQ(view.playRequests(), 2);

    // Closed before a pending start: the video does not start.
    view.showNext();
    clock().advance(0.01);
    view.showPrevious();
    clock().advance(0.01);
    // Only 0.01 s of the new 0.2 s wait has passed when the pager is hidden. The 0.5 s that
    // follows goes well beyond the due time, so a count still at 2 means the waiting start was
    // dropped.
    view.hide();
    clock().advance(0.5);
    EXPECT_EQ(view.playRequests(), 2);
    EXPECT_NE(view.player()->playbackState(), QMediaPlayer::PlayingState);
}

// A clip with a sound track on a machine that may have no audio output (the
// test machines have none): the pager attaches an output only for a real
// device, plays the clip (muted without one) and draws its frames.
TEST_F(PagerTest, AClipWithSoundPlaysWithOrWithoutAnAudioOutput)
{
    addVideoFileWithSound(QStringLiteral("sound.mov"));
    addProject(0, photo(300, 200), std::nullopt, QStringLiteral("sound.mov"));
    ProjectDetailView2& view = openPager(0);
    ASSERT_TRUE(view.isVideoProject());
    ASSERT_TRUE(view.videoSurface());
    // The spy is connected before the clock reaches the start, so no early frame can be missed.
    QSignalSpy frames(view.videoSurface(), &platform::ui::VideoSurface::frameShown);
    clock().advance(0.2);
    ASSERT_EQ(view.playRequests(), 1);
    // Decoding runs in real time, which clock() cannot move forward, so this waits on the event
    // loop for up to ten seconds.
    EXPECT_TRUE(frames.wait(10000)) << "no frame was drawn";
    EXPECT_TRUE(view.player()->hasAudio());
    EXPECT_EQ(view.player()->error(), QMediaPlayer::NoError);
    const bool hasDevice = !QMediaDevices::audioOutputs().isEmpty();
    EXPECT_EQ(view.player()->audioOutput() != nullptr, hasDevice);
    ASSERT_FALSE(view.videoSurface()->currentFrame().isNull());
    const QImage frame = view.videoSurface()->currentFrame();
    // Which of the three frames is on screen depends on timing, so the check takes the strongest
    // channel at the centre. Red, green and blue all pass 150, and a black surface does not.
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(std::max({centre.red(), centre.green(), centre.blue()}), 150) << "a frame of the clip is drawn";
    // The clip plays on to its end without bringing the program down.
    QSignalSpy states(view.player(), &QMediaPlayer::mediaStatusChanged);
    // Each wait ends at a status change or after a second, and the status is then looked at again.
    // At most 20 rounds keep a stuck clip from hanging the test.
    for (int k = 0; k < 20 && view.player()->mediaStatus() != QMediaPlayer::EndOfMedia; ++k)
        states.wait(1000);
    EXPECT_EQ(view.player()->mediaStatus(), QMediaPlayer::EndOfMedia);
}

// The video is drawn inside the pager's own window, so the "Last Frame
// Saved" alert and the share popover open over it and take the clicks.
TEST_F(PagerTest, TheVideoIsNoNativeWindowAndTheAlertOpensOverIt)
{
    addVideoFile(QStringLiteral("clip.mp4"));
    addProject(0, photo(300, 200), std::nullopt, QStringLiteral("clip.mp4"));
    platform::ui::PresentationRecorder onScreen(true);
    ProjectDetailView2& view = openPager(0);
    clock().advance(0.2);
    ASSERT_TRUE(view.isVideoProject());
    QApplication::processEvents();
    // No window of the platform's own sits inside the pager's window.
    ASSERT_TRUE(view.windowHandle());
    // findChildren searches the whole tree, so a native window at any depth is reported. Such a
    // window is stacked by the platform and could cover widgets that Qt paints itself.
    for (QWindow* inner : view.windowHandle()->findChildren<QWindow*>())
        ADD_FAILURE() << "a native child window: " << inner->metaObject()->className();
    for (QWidget* child : view.findChildren<QWidget*>()) {
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_FALSE(child->testAttribute(Qt::WA_NativeWindow));
    }
    ASSERT_TRUE(view.videoSurface());
    EXPECT_TRUE(view.videoSurface()->isVisible());
    EXPECT_EQ(view.videoSurface()->window(), view.window());

    // Access is granted so that the button leads to the alert for a saved frame.
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    platform::ui::ActionSheetRecorder sheets;
    QTest::mouseClick(view.lastFrameButton(), Qt::LeftButton);
    clock().runAll();
    QApplication::processEvents();
    ASSERT_EQ(sheets.presented.size(), 1);
    platform::ui::ActionSheet* alert = sheets.presented[0].sheet;
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->isVisible());
    // Whatever lies under the alert's middle belongs to the alert.
    const QPoint middle = alert->mapToGlobal(alert->rect().center());
    // widgetAt gives the topmost widget at that point, which may be a label or button inside the
    // alert, so a descendant is accepted as well as the alert itself.
    QWidget* top = QApplication::widgetAt(middle);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top == alert || alert->isAncestorOf(top)) << top->metaObject()->className();
    ASSERT_TRUE(alert->triggerAction(0));
    clock().runAll();
    EXPECT_FALSE(view.showAlert);
}

TEST_F(PagerTest, AVideoNameThatLeavesDocumentsOrNamesNoFileShowsAnImageProject)
{
    const QString outside = services().folders().documents() + QStringLiteral("/../secret.mp4");
    // The name is joined to the Documents path as it stands, so the clip lands in the folder
    // above. The file really exists, and the refusal must therefore come from where it lies, not
    // from its absence.
    addVideoFile(QStringLiteral("../secret.mp4"));
    ASSERT_TRUE(QFileInfo::exists(outside));
    // The three names are a real file outside Documents, a name inside it with no file, and a name
    // that is a folder.
    const QStringList names = {QStringLiteral("../secret.mp4"), QStringLiteral("missing.mp4"), QStringLiteral("..")};
    for (int k = 0; k < names.size(); ++k)
        addProject(k, photo(300, 200), std::nullopt, names[k]);
    ProjectDetailView2& view = openPager(0);
    for (int k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k].toStdString());
        if (k > 0) {
            view.showNext();
            clock().advance(0.01);
        }
        EXPECT_FALSE(view.isVideoProject());
        EXPECT_TRUE(view.editRow()->isVisible());
    }
}

TEST_F(PagerTest, GetLastFrameSavesTheVideosLastFrameOnlyWhenTheLibraryTakesIt)
{
    addVideoFile(QStringLiteral("clip.mp4"));
    addProject(0, photo(300, 200), std::nullopt, QStringLiteral("clip.mp4"));
    ProjectDetailView2& view = openPager(0);
    clock().advance(0.2);
    platform::PhotoLibrary& photos = platform::PhotoLibrary::shared();

    struct Case {
        const char* name;
        platform::PhotoAuthorizationStatus status;
        QString alert;
        int assets;
    };
    // The asset counts are running totals over one photo library, so the order matters: the denied
    // case must leave 0 before the authorized one makes it 1.
    const QList<Case> cases = {
        {"denied", platform::PhotoAuthorizationStatus::denied, QStringLiteral("The last frame could not be saved."), 0},
        {"authorized", platform::PhotoAuthorizationStatus::authorized, QStringLiteral("Last Frame Saved"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        photos.setAuthorizationStatus(c.status);
        // A new recorder for each case starts its list empty, so exactly one sheet is expected
        // each time.
        platform::ui::ActionSheetRecorder sheets;
        QTest::mouseClick(view.lastFrameButton(), Qt::LeftButton);
        // The click must stop the playback at once, before the clock moves and the frame is
        // handled.
        EXPECT_NE(view.player()->playbackState(), QMediaPlayer::PlayingState);
        clock().runAll();
        ASSERT_EQ(sheets.presented.size(), 1);
        EXPECT_EQ(sheets.presented[0].title, c.alert);
        EXPECT_FALSE(sheets.presented[0].message);
        EXPECT_EQ(view.alertMessage, c.alert);
        EXPECT_TRUE(view.showAlert);
        ASSERT_TRUE(sheets.presented[0].sheet->triggerAction(0));
        clock().runAll();
        EXPECT_FALSE(view.showAlert);
        EXPECT_EQ(photos.assets().size(), c.assets);
    }
    // The saved picture is the clip's last (blue) frame.
    const QList<platform::PhotoAsset> assets = photos.assets();
    ASSERT_EQ(assets.size(), 1);
    const QImage saved(photos.folder() + QLatin1Char('/') + assets[0].fileName);
    ASSERT_FALSE(saved.isNull());
    const QRgb centre = saved.pixel(saved.width() / 2, saved.height() / 2);
    // Blue above 150 rules out the red and green frames, whose blue is 30 and 40. The last frame
    // has a red of 30, well under the limit of 90.
    EXPECT_GT(qBlue(centre), 150);
    EXPECT_LT(qRed(centre), 90);
}

TEST_F(PagerTest, EditHandsTheShownProjectToTheHostThenCloses)
{
    addProject(0, photo(300, 200));
    const QString second = addProject(1, photo(300, 200));
    ProjectDetailView2& view = openPager(1);
    QTest::mouseClick(view.editButton(), Qt::LeftButton);
    // The order is part of the contract: the host gets the project first, and only then is the
    // pager told to close.
    EXPECT_EQ(calls, QStringList({QStringLiteral("edit:") + second, QStringLiteral("presented:0")}));
}

TEST_F(PagerTest, EditAfterARefreshStillHandsTheShownProject)
{
    addProject(0, photo(300, 200));
    const QString second = addProject(1, photo(300, 200));
    ProjectDetailView2& view = openPager(1);
    // A new project joins the list: a refresh would once select the first row.
    addProject(-1, photo(300, 200));
    // The added project has age -1 and so becomes row 0. The shown project moves from row 1 to row
    // 2 without being reloaded.
    store.refreshDocuments();
    clock().runAll();
    ASSERT_TRUE(store.selectedDocument());
    EXPECT_EQ(store.selectedDocument()->fileURL(), second);
    // The neighbours follow the refreshed list.
    ASSERT_TRUE(view.prevDocument);
    // Before the refresh the newer neighbour was row 0. It is still the same project, now at row
    // 1, and not the newcomer at the top.
    EXPECT_EQ(view.prevDocument->fileURL(), rowURL(1));
    view.edit();
    EXPECT_EQ(calls, QStringList({QStringLiteral("edit:") + second, QStringLiteral("presented:0")}));
}

TEST_F(PagerTest, OnlyTheLatestLoadIsShown)
{
    const QString first = addProject(0, photo(300, 200, Qt::red, Qt::red), QStringLiteral("first"));
    const QString second = addProject(1, photo(200, 300, Qt::blue, Qt::blue), QStringLiteral("second"));
    ProjectDetailView2& view = openPager(0);
    // Both requests are made before the clock moves, so they are pending together. The second asks
    // for the project already on show, which is why the end state alone proves little and the URLs
    // in between are recorded too.
    view.loadProject(second);
    view.loadProject(first);
    // Whichever package comes back first, the pager ends on the later request
    // and never shows the earlier one on the way.
    QStringList shown;
    // The clock is run one round at a time to catch a brief showing of the wrong project. Ten
    // rounds bound the loop, and the check after it reports a load that has not ended.
    for (int k = 0; k < 10 && view.isLoading; ++k) {
        clock().runPending();
        shown << view.shownFileURL();
    }
    EXPECT_FALSE(view.isLoading);
    EXPECT_EQ(view.shownFileURL(), first);
    EXPECT_FALSE(shown.contains(second));
    EXPECT_EQ(view.prompt, QStringLiteral("first"));
}

TEST_F(PagerTest, ShareOffersThePictureOrTheVideoFile)
{
    addVideoFile(QStringLiteral("clip.mp4"));
    addProject(0, photo(300, 200), std::nullopt, QStringLiteral("clip.mp4"));
    addProject(1, photo(300, 200));
    ProjectDetailView2& view = openPager(0);
    QTest::mouseClick(view.shareButton(), Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.last().className, QStringLiteral("platform::ui::ShareSheet"));
    // The cast gives null if another kind of screen was presented, and the assertion then stops
    // before the item is read.
    auto* sheet = qobject_cast<platform::ui::ShareSheet*>(recorder->presentations.last().screen.data());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->item().kind, platform::ui::ShareItem::Kind::file);
    EXPECT_EQ(sheet->item().fileURL, *view.videoURL);
    EXPECT_EQ(sheet->item().previewTitle, QStringLiteral("Video"));

    view.showNext();
    clock().advance(0.01);
    QTest::mouseClick(view.shareButton(), Qt::LeftButton);
    // The last presentation is fetched again after the second click; the first sheet still
    // describes the video.
    sheet = qobject_cast<platform::ui::ShareSheet*>(recorder->presentations.last().screen.data());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->item().kind, platform::ui::ShareItem::Kind::image);
    EXPECT_EQ(sheet->item().image, view.image);
    EXPECT_EQ(sheet->item().previewTitle, QStringLiteral("Image"));
}

TEST_F(PagerTest, CloseClearsThePresentedFlag)
{
    addProject(0, photo(300, 200));
    ProjectDetailView2& view = openPager(0);
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    // The whole list is compared, so closing must do nothing but clear the flag.
    EXPECT_EQ(calls, QStringList({QStringLiteral("presented:0")}));
}

// A package that cannot be read is listed like any other; its page is dark
// (never see-through to the grid), says so, and offers no Edit.
TEST_F(PagerTest, ADamagedProjectShowsADarkPageWithANoteAndNoEdit)
{
    const QString good = addProject(0, photo(300, 200), QStringLiteral("fine"));
    const QString broken = addProject(1, photo(300, 200), QStringLiteral("broken"));
    // Only the photo data is removed. The package folder stays, so the store still lists the
    // project and the pager can select it.
    ASSERT_TRUE(QFile::remove(broken + QStringLiteral("/photo.data")));
    ProjectDetailView2& view = openPager(1);
    ASSERT_EQ(view.shownFileURL(), broken);

    struct Page {
        const char* name;
        bool damaged;
    };
    // The damaged page comes first, so the readable one also shows that the note and the disabled
    // Edit are cleared by the next load.
    for (const Page& page : {Page{"damaged", true}, Page{"readable", false}}) {
        SCOPED_TRACE(page.name);
        if (!page.damaged) {
            view.showPrevious();
            clock().advance(0.01);
            ASSERT_EQ(view.shownFileURL(), good);
        }
        QApplication::processEvents();
        EXPECT_EQ(view.isDamaged(), page.damaged);
        EXPECT_EQ(view.damagedNote()->isVisible(), page.damaged);
        EXPECT_EQ(view.damagedNote()->text(), QStringLiteral("This project can't be opened"));
        EXPECT_EQ(view.imageZoom()->isVisible(), !page.damaged);
        EXPECT_TRUE(view.editRow()->isVisible());
        EXPECT_EQ(view.editButton()->isEnabled(), !page.damaged);
        // The page's left edge, beside the picture: the dark backdrop.
        const QImage shot = view.grab().toImage();
        // An alpha of 255 means the page itself painted this spot, and a lightness under 60 out of
        // 255 means it is dark.
        const QColor edge = shot.pixelColor(1, shot.height() / 2);
        EXPECT_EQ(edge.alpha(), 255);
        EXPECT_LT(edge.lightness(), 60) << qPrintable(edge.name());
    }
    // Edit on the damaged page hands nothing to the editor.
    view.showNext();
    clock().advance(0.01);
    // edit() is called directly, because a click on the disabled button would never reach it. The
    // empty list also shows that the pager did not ask to be closed.
    view.edit();
    EXPECT_TRUE(calls.isEmpty());
}

// Deleting, from the PROJECTS tab, the project open in the editor lets the
// editor go of it: the next save writes a new project instead of failing.
TEST_F(PagerTest, DeletingTheProjectOpenInTheEditorDetachesTheEditor)
{
    const QString kept = addProject(0, photo(300, 200));
    const QString open = addProject(1, photo(500, 250));
    platform::ui::PresentationRecorder onScreen(true);
    MainViewController& editorView = launch();
    editorView.openDocumentAtURL(open);
    clock().runAll();
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_EQ(library.currentDocName, QFileInfo(open).fileName());

    // Held by QPointer because the tab bar may be destroyed when it is dismissed; the pointer then
    // turns null and the delete at the end is skipped.
    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    tabBar->loadViewIfNeeded();
    clock().runAll();
    tabBar->showProjects();
    QApplication::processEvents();
    ProjectsView& browser = *tabBar->projectsTab2->projectsView();
    clock().advance(0.3);
    // The row is found by URL, since its place in the list depends on the dates the library read.
    const DocumentRow row = browser.store.documentWithFileURL(open);
    ASSERT_TRUE(row);
    // The recorder has to exist before askToDelete, or the confirming sheet would not be caught
    // and could not be answered.
    platform::ui::ActionSheetRecorder sheets;
    browser.askToDelete(row);
    ASSERT_EQ(sheets.presented.size(), 1);
    ASSERT_TRUE(sheets.presented[0].sheet->triggerAction(0)); // Delete
    clock().runAll();
    EXPECT_FALSE(QFileInfo::exists(open));
    // Two places remember the open project, the library's current name and the session's file
    // name. Both must be cleared, or a later save could still aim at the deleted package.
    EXPECT_FALSE(library.currentDocName);
    EXPECT_FALSE(SessionManager::shared().projectFilename);

    EXPECT_EQ(editorView.saveProject(), MainViewController::SaveResult::saved);
    ASSERT_TRUE(library.currentDocName);
    const QString written = library.getDocURL(*library.currentDocName);
    // The save must not bring the deleted package back under its old name, nor write over the
    // other project.
    EXPECT_NE(written.toStdString(), open.toStdString());
    EXPECT_NE(written.toStdString(), kept.toStdString());
    EXPECT_TRUE(QFileInfo::exists(written));
    if (tabBar)
        delete tabBar.data();
}

// From a tap on the grid of the PROJECTS tab to the project in the editor.
TEST_F(PagerTest, ATapOpensThePagerAndItsEditOpensTheProjectInTheEditor)
{
    addProject(0, photo(300, 200));
    const QString chosen = addProject(1, photo(500, 250));
    platform::ui::PresentationRecorder onScreen(true);
    launch();
    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    tabBar->loadViewIfNeeded();
    clock().runAll();
    ASSERT_TRUE(tabBar->projectsTab2);
    tabBar->showProjects();
    QApplication::processEvents(); // the layouts show the tab bar's children
    ProjectsView& browser = *tabBar->projectsTab2->projectsView();
    ASSERT_TRUE(browser.isVisible());
    clock().advance(0.3);
    QApplication::processEvents();
    ASSERT_EQ(browser.store.documents().size(), 2);
    // The current name is cleared here so that the one found at the end can only have been set by
    // the pager's Edit.
    DocumentManager::sharedDocumentManager().currentDocName.reset();

    // The editor's start reads the library again, with the packages' own dates.
    const DocumentRow chosenRow = browser.store.documentWithFileURL(chosen);
    ASSERT_TRUE(chosenRow);
    const QPoint tile = browser.grid()->tileRect(chosenRow->i()).center().toPoint();
    QTest::mouseClick(browser.grid(), Qt::LeftButton, {}, tile);
    // The pager opens about 0.1 s after the tap: it is not there at 0.09 s and is there at 0.11 s.
    clock().advance(0.09);
    EXPECT_FALSE(browser.pager());
    clock().advance(0.02);
    ASSERT_TRUE(browser.pager());
    ProjectDetailView2* shown = browser.pager();
    EXPECT_EQ(platform::ui::Presenter::style(shown), platform::ui::PresentationStyle::overFullScreen);
    clock().advance(0.01);
    EXPECT_EQ(shown->shownFileURL(), chosen);

    QTest::mouseClick(shown->editButton(), Qt::LeftButton);
    // The flag drops within the click itself, while opening the project in the editor is left to
    // the clock run that follows.
    EXPECT_FALSE(browser.isShowingProject);
    clock().runAll();
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_TRUE(library.currentDocName);
    EXPECT_EQ(*library.currentDocName, QFileInfo(chosen).fileName());
    EXPECT_EQ(library.imageName, QStringLiteral("Untitled"));
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(chosen).fileName());
    // Either outcome is fine: the tab bar has been destroyed, which makes the pointer null, or it
    // lives on but is no longer presented.
    EXPECT_FALSE(tabBar && platform::ui::Presenter::isPresented(tabBar));
}

} // namespace
