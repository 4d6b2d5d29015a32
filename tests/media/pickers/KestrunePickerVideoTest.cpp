// The video picker: a chosen movie is copied into the temporary folder under
// its suggested name with ".mp4" or ".mov" ("video" without one), replacing
// an older file on a global queue; then the copy reaches the delegate once,
// on the main thread, unless the delegate's screen has gone meanwhile.
// Items that are no movies, and copies that fail, deliver nothing.
#include "media/KestrunePickerVideo.h"

#include "PickerFixture.h"
#include "media/KestrunePicker.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>

#include <memory>

namespace {

using platform::ui::PhotoPickerResult;

// Being a fixture member, this delegate is destroyed only after TearDown, so a delivery still
// queued when a test ends finds it alive.
class VideoRecorder : public KestrunePickerDelegate {
public:
    void importVideo(const QUrl& url) override { videos << url; }
    QList<QUrl> videos;
};

// A screen that takes picked videos; what it gets outlives it.
class VideoTakingScreen : public QWidget, public KestrunePickerDelegate {
public:
    // The test and the screen share this record, so the counts can still be read after the screen
    // has been deleted.
    struct Taken {
        QList<QUrl> videos;
        // Gets one entry per delivery, so comparing the list with {true} checks the number of
        // deliveries and the thread at once.
        QList<bool> onMainThread;
    };
    explicit VideoTakingScreen(std::shared_ptr<Taken> taken) : taken_(std::move(taken)) {}
    void importVideo(const QUrl& url) override
    {
        taken_->videos << url;
        taken_->onMainThread << (QThread::currentThread() == qApp->thread());
    }

private:
    std::shared_ptr<Taken> taken_;
};

// Adds a picker wired to a recording delegate. A test that needs another delegate replaces
// photoDelegate after presentPicker returns and before it picks.
class KestrunePickerVideoTest : public picker_test::PickerTest {
protected:
    KestrunePickerVideo* presentPicker()
    {
        auto* picker = new KestrunePickerVideo;
        picker->photoDelegate = &delegate;
        present(picker);
        return picker;
    }
    QString temporary() const { return platform::Services::current().folders().temporary(); }
    VideoRecorder delegate;
};

// destinationName is asked directly, without a picker or a copy, so this table covers the naming
// rule alone.
TEST_F(KestrunePickerVideoTest, TheNameFollowsTheSuggestionAndTheMovieType)
{
    // The path has no extension and need not exist: the types passed beside it decide the result.
    const QString file = QStringLiteral("/nowhere/x");
    struct Row {
        const char* name;
        QStringList types;
        QString suggested;
        // No value means that the item is not taken as a movie, which is different from a movie
        // without a suggested name.
        std::optional<QString> expected;
    };
    // Only public.mpeg-4 as the first type gives ".mp4"; the other movie types here, public.mpeg
    // among them, give ".mov". For "../../etc/clip" only "clip" is kept before the extension is
    // added, so a suggestion cannot lead the copy out of the temporary folder.
    const Row rows[] = {
        {"MPEG-4", {"public.mpeg-4"}, "clip", QStringLiteral("clip.mp4")},
        {"QuickTime", {"com.apple.quicktime-movie"}, "clip", QStringLiteral("clip.mov")},
        {"MPEG", {"public.mpeg"}, "clip", QStringLiteral("clip.mov")},
        {"any movie", {"public.movie"}, "Holiday 2", QStringLiteral("Holiday 2.mov")},
        {"no suggested name", {"public.mpeg-4"}, "", QStringLiteral("video.mp4")},
        {"a path is cut to its last component", {"public.mpeg-4"}, "../../etc/clip", QStringLiteral("clip.mp4")},
        {"only the first type counts", {"com.apple.quicktime-movie", "public.mpeg-4"}, "c", QStringLiteral("c.mov")},
        {"a picture", {"public.png"}, "clip", std::nullopt},
        {"an unknown type", {"org.example.film"}, "clip", std::nullopt},
        {"no type", {}, "clip", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KestrunePickerVideo::destinationName(PhotoPickerResult::forFile(file, row.types, row.suggested)),
                  row.expected)
            << row.name;
}

// Runs the whole path from a library asset through a click on its tile to the copied bytes, all on
// the virtual clock.
TEST_F(KestrunePickerVideoTest, APickedVideoIsCopiedAndReachesTheDelegateAfterThePickerCloses)
{
    const QString source = writeVideo(folder(QStringLiteral("in")) + QStringLiteral("/holiday.mp4"), QSize(64, 48), 3);
    bool added = false;
    // The callback writes to a local variable by reference, so the clock has to run it before this
    // test returns.
    platform::PhotoLibrary::shared().performChangesCreatingVideoAsset(
        source, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
    clock().runAll();
    ASSERT_TRUE(added);

    platform::ui::PresentationRecorder recorder(true);
    // The picker may be deleted once it is dismissed, so a guarded pointer is kept for the check
    // after the clock has run.
    QPointer<KestrunePickerVideo> picker = presentPicker();
    ASSERT_EQ(picker->tabs()->count(), 1);
    EXPECT_EQ(picker->tabs()->tabText(0), QStringLiteral("Library"));
    ASSERT_EQ(picker->libraryTab()->assets().size(), 1);
    // One click is enough here: the picker finishes at once, with no Add step in between.
    QTest::mouseClick(picker->libraryTab()->tileButton(0), Qt::LeftButton);
    // The click itself dismisses the picker, while the copy and its delivery wait for the clock. A
    // delivery already made here would mean that the delegate was called before the picker closed.
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(delegate.videos.isEmpty());
    clock().runAll();
    // Passes both when the picker has been deleted and when it still exists but is no longer
    // presented.
    EXPECT_FALSE(picker && platform::ui::Presenter::isPresented(picker));
    ASSERT_EQ(delegate.videos.size(), 1);
    const QString copy = delegate.videos[0].toLocalFile();
    // Both sides go through QFileInfo, so a difference in how the temporary path is written does
    // not fail the comparison.
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(temporary()).absoluteFilePath());
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".mp4")));
    QFile a(source), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// With the program's own event loop and thread pool: the copy is made on a
// worker and handed over on the main thread, and a screen closed while the
// copy is made gets nothing.
TEST_F(KestrunePickerVideoTest, TheCopyReachesOnlyAScreenThatIsStillThere)
{
    // The content is plain text: the picker copies the bytes without decoding them, and the ".mov"
    // extension alone makes this a movie.
    const QString source = writeFile(folder(QStringLiteral("in")) + QStringLiteral("/new.mov"), "new movie");
    platform::ui::PresentationRecorder recorder(true);
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed meanwhile" : "still there");
        auto taken = std::make_shared<VideoTakingScreen::Taken>();
        auto* screen = new VideoTakingScreen(taken);
        KestrunePickerVideo* picker = presentPicker();
        // Replaces the fixture's recorder, so the deliveries of this round go to a screen that can
        // be destroyed.
        picker->photoDelegate = screen;
        // The switch comes after the presentation, which still ran on the virtual clock, and
        // before the pick, so the copy is sent to real workers.
        platform::Dispatch::setBackend(platform::makeEventLoopDispatch());
        picker->libraryTab()->finishPicking({PhotoPickerResult::forFile(source, QStringLiteral("clip"))});
        // No main-thread event has been processed since the pick, so the hand-over cannot have
        // happened yet, however fast the worker was.
        if (closed)
            delete screen;
        QThreadPool::globalInstance()->waitForDone();
        // Each round runs what was posted to the main thread and then waits for workers which that
        // may have started, so a chain of several hops between threads comes to its end.
        for (int k = 0; k < 3; ++k) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
        }
        // The fixture owns the clock, so the shared pointer gets a deleter that does nothing; the
        // default one would delete the clock a second time.
        platform::Dispatch::setBackend(std::shared_ptr<platform::DispatchBackend>(&clock(), [](auto*) {}));
        // Drains what was queued on the virtual clock before the switch, so that nothing is left
        // over for the next round.
        clock().runAll();
        EXPECT_EQ(taken->videos.size(), closed ? 0 : 1);
        EXPECT_EQ(taken->onMainThread, closed ? QList<bool>() : QList<bool>{true});
        // The screen has no parent, so the round that kept it must delete it; in the other round
        // it is already gone.
        if (!closed)
            delete screen;
    }
}

TEST_F(KestrunePickerVideoTest, AnOlderFileOfTheNameIsReplacedAndAFailedCopyDeliversNothing)
{
    const QString source = writeFile(folder(QStringLiteral("in")) + QStringLiteral("/new.mov"), "new movie");
    // writeFile creates no folders, so the temporary folder has to exist before the older file is
    // put there.
    QDir().mkpath(temporary());
    // The older text is longer than the new one, 11 bytes against 9. Writing over it without
    // cutting it off would leave "new movieie", which the comparison below would catch.
    writeFile(temporary() + QStringLiteral("/clip.mov"), "older movie");

    platform::ui::PresentationRecorder recorder(true);
    KestrunePickerVideo* picker = presentPicker();
    // The result is handed in directly, so the library needs no asset for this test.
    picker->libraryTab()->finishPicking({PhotoPickerResult::forFile(source, QStringLiteral("clip"))});
    clock().runAll();
    ASSERT_EQ(delegate.videos.size(), 1);
    QFile copied(delegate.videos[0].toLocalFile());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("new movie"));

    // A destination that cannot be replaced (a folder with something in it),
    // a source that is gone and an item that is no movie: nothing at all.
    delegate.videos.clear();
    // The source ends in ".mov" and is suggested as "stuck", so its copy would have to replace
    // this folder, which is not empty.
    QDir().mkpath(temporary() + QStringLiteral("/stuck.mov/inside"));
    const QString gone = folder(QStringLiteral("in")) + QStringLiteral("/gone.mp4");
    const QString picture = folder(QStringLiteral("in")) + QStringLiteral("/still.png");
    ASSERT_TRUE(picker_test::solid(Qt::red, 4, 4).save(picture));
    for (const PhotoPickerResult& item :
         {PhotoPickerResult::forFile(source, QStringLiteral("stuck")), PhotoPickerResult::forFile(gone),
          PhotoPickerResult::forFile(picture)}) {
        // Finishing a pick closes the picker, so each item gets a new one.
        auto* again = presentPicker();
        again->libraryTab()->finishPicking({item});
        clock().runAll();
    }
    EXPECT_TRUE(delegate.videos.isEmpty());
    // QDir::Files leaves out the folder "stuck.mov". What remains is the copy from the first half,
    // so the failed picks left no visible file behind and did not touch it.
    EXPECT_EQ(QDir(temporary()).entryList(QDir::Files), QStringList{QStringLiteral("clip.mov")});
}

} // namespace
