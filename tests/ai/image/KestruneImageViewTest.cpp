// The edit-result viewer as its presenting screen uses it: shown over a
// screen that is its delegate, it saves the picture to the photo library on
// load (or not, by the autosave setting and the library's answer), its
// buttons close it and report through the delegate, and publishing sends one
// gallery record to a scripted cloud database on 127.0.0.1.
#include "ai/image/GalleryPublishing.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestruneImageView.h"
#include "app/KestruneManager.h"
#include "common/MenuState.h"
#include "model/SessionManager.h"
#include "platform/files/Folders.h"
#include "platform/net/RemoteTestSupport.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/PDLEntry.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::PhotoAccessLevel;
using Status = platform::PhotoAuthorizationStatus;
using testing_support::LoopbackServer;

// Anchored at the end only, so it accepts a bare UUID as well as a longer name that ends in one,
// such as a prompt stem. Lowercase hex digits do not match.
const QRegularExpression uuidTail(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    return image;
}

// A presenting screen that records what the viewer reports.
class RecordingScreen : public QWidget, public KestruneImageDelegate {
public:
    QStringList calls;
    QImage lastImage;
    QString lastPrompt;
    std::shared_ptr<PDLEntry> lastEntry;

    void editImage(const QImage& image, const QString& prompt) override
    {
        calls << QStringLiteral("editImage");
        lastImage = image;
        lastPrompt = prompt;
    }
    void openProject(const std::shared_ptr<PDLEntry>& entry) override
    {
        calls << QStringLiteral("openProject");
        lastEntry = entry;
    }
    void createVideo(const QImage& image) override
    {
        calls << QStringLiteral("createVideo");
        lastImage = image;
    }
    void upscaleImage(const QImage& image) override
    {
        calls << QStringLiteral("upscaleImage");
        lastImage = image;
    }
};

// Puts a recording screen, an in-memory pasteboard and fresh shared managers around each test. The
// managers are process-wide, so they are reset at both ends and nothing a test sets on them
// reaches the next one.
class KestruneImageViewTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Must come first: the sound player and the sound setting below are put on the shared
        // instances, and a later reset would drop them.
        resetStores();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        screen = std::make_unique<RecordingScreen>();
        screen->resize(1600, 1300);
        screen->show();
        KestruneManager::shared().soundPlayer = [this](const QString& path) {
            // Keeps the bare file name, so tests can compare with "music.aif" wherever the sound
            // lies on disk.
            sounds << QFileInfo(path).fileName();
            return true;
        };
        SessionManager::shared().defaultPlaySounds = true;
    }
    void TearDown() override
    {
        // The screen goes first; then the clock's remaining work and the posted deletions run
        // while the recorder, pasteboard and shared stores are still in place. Resetting those
        // earlier would let late callbacks work on the wrong instances.
        screen.reset();
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        recorder.reset();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        resetStores();
    }
    // Anything set on the three shared objects is lost here, so settings and authorization have to
    // be applied after this call, as the autosave rows do.
    void resetStores()
    {
        KestruneManager::resetShared();
        SessionManager::resetShared();
        platform::PhotoLibrary::resetShared();
    }
    // Looks the shared library up on each call; a reference kept across resetStores() could be
    // stale.
    platform::PhotoLibrary& library() { return platform::PhotoLibrary::shared(); }

    // A viewer for `image` and `prompt`, presented over the screen, so that it loads.
    QPointer<KestruneImageView> present(const QImage& image, const std::optional<QString>& prompt,
                                        const std::function<void(KestruneImageView&)>& setUp = {})
    {
        // The viewer loads while it is being presented, and loading reads its properties, so they
        // and `setUp` are applied beforehand. A flag such as saveImage changed after this function
        // returns would come too late for the autosave. The QPointer becomes null once the viewer
        // is deleted, which is how tests see that it has closed.
        auto* viewer = new KestruneImageView;
        viewer->image = image;
        viewer->prompt = prompt;
        viewer->delegate = screen.get();
        if (setUp)
            setUp(*viewer);
        KestruneImageView::present(viewer, screen.get());
        return viewer;
    }
    // Runs what is due now and lets deleted widgets go.
    void settle()
    {
        // The clock goes first because its callbacks may post deletions, which the next line then
        // delivers. Without a running event loop nothing else would deliver them. Work due later,
        // such as hiding a HUD after 1.5 s, stays queued.
        clock().runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<RecordingScreen> screen;
    QStringList sounds;
};

TEST_F(KestruneImageViewTest, PresentedAsAFormSheetItLoadsOnceWithItsButtons)
{
    QPointer<KestruneImageView> viewer = present(picture(300, 200), QStringLiteral("a lighthouse at dusk"),
                                                 [](KestruneImageView& v) {
                                                     v.hidePrompt = true;
                                                     v.hideVideoButton = true;
                                                 });
    ASSERT_EQ(recorder->presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder->presentations.first();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    // Checked without settling first: the view is loaded by the time present() returns.
    ASSERT_TRUE(viewer->isViewLoaded());
    EXPECT_TRUE(viewer->textView->isReadOnly());
    EXPECT_EQ(viewer->textView->toPlainText(), "a lighthouse at dusk");
    // Publishing stays hidden; the flags hide the prompt, its copy button and the video button.
    EXPECT_TRUE(viewer->publishButton->isHidden());
    EXPECT_TRUE(viewer->textView->isHidden());
    EXPECT_TRUE(viewer->copyButton->isHidden());
    EXPECT_TRUE(viewer->expandButton->isHidden());
    EXPECT_FALSE(viewer->upscaleButton->isHidden());
    EXPECT_FALSE(viewer->saveButton->isHidden());
    EXPECT_TRUE(viewer->prefersStatusBarHidden());

    // Loading again (another show) saves nothing more.
    settle();
    // Counted after settling, so the picture saved by the first load is already included and only
    // a second save could change the number.
    const qsizetype saved = library().assets().size();
    viewer->hide();
    viewer->show();
    settle();
    EXPECT_EQ(library().assets().size(), saved);
}

// The whole road: shown over its screen, the viewer saves the result to the
// library under its prompt's name; Edit then closes it and hands the picture
// and prompt back.
TEST_F(KestruneImageViewTest, LoadAutosaveThenEditReportsThroughTheDelegate)
{
    const QImage image = picture(320, 200);
    QPointer<KestruneImageView> viewer = present(image, QStringLiteral("Moss on old stones"));
    settle();
    const QList<platform::PhotoAsset> assets = library().assets();
    ASSERT_EQ(assets.size(), 1);
    // The stem is the prompt in lower case with underscores for spaces. Only the start is compared
    // because a UUID follows it.
    EXPECT_TRUE(assets.first().originalFileName.startsWith("moss_on_old_stones"));
    EXPECT_EQ(QImage(library().filePath(assets.first())).size(), image.size());
    // Two seconds outlast the 1.5 s for which the "Photo Saved" HUD stays, so it is gone before
    // the click.
    clock().advance(2.0);
    settle();

    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_EQ(screen->calls, QStringList{"editImage"});
    EXPECT_EQ(screen->lastImage, image);
    EXPECT_EQ(screen->lastPrompt, "Moss on old stones");
    // Still one asset: Edit hands the picture back without saving it a second time.
    EXPECT_EQ(library().assets().size(), 1);
}

// The autosave on load, by setting and by the library's answer.
TEST_F(KestruneImageViewTest, AutosaveOnLoad)
{
    // The first fields set up the case, and those from `assets` on are what must be seen
    // afterwards.
    struct Row {
        const char* name;
        bool autosave;
        bool saveImage;
        Status readWrite;
        Status addOnly;
        // With full authorization 2 gives a PNG file and 1 a JPEG. The plain album save does not
        // follow it: the "limited" row asks for 1 and still gets a PNG.
        qint64 imageFormat;
        bool libraryWritable;
        int assets;             // assets in the library afterwards
        bool named;             // the asset carries the viewer's file-name stem
        const char* signature;  // of the asset's file; empty when none
        bool hud;               // a HUD showed "Photo Saved"
    };
    // Each row departs from the authorized case in one respect or two. A row saves only if
    // autosave and saveImage are both on, the library can be written and at least one way of
    // adding is allowed. "denied, adding allowed" still ends with one asset because the add-only
    // level is enough for the plain save.
    const Row rows[] = {
        {"authorized, PNG", true, true, Status::authorized, Status::authorized, 2, true, 1, true, "\x89PNG", true},
        {"authorized, JPEG", true, true, Status::authorized, Status::authorized, 1, true, 1, true, "\xFF\xD8\xFF",
         true},
        // Anything but authorized goes to the plain album save: no name, no HUD.
        {"denied, adding allowed", true, true, Status::denied, Status::authorized, 2, true, 1, false, "\x89PNG",
         false},
        {"limited", true, true, Status::limited, Status::authorized, 1, true, 1, false, "\x89PNG", false},
        {"denied", true, true, Status::denied, Status::denied, 2, true, 0, false, "", false},
        {"autosave off", false, true, Status::authorized, Status::authorized, 2, true, 0, false, "", false},
        {"no naming", true, false, Status::authorized, Status::authorized, 2, true, 0, false, "", false},
        // A failed save hides the HUD at once and adds nothing.
        {"library unwritable", true, true, Status::authorized, Status::authorized, 2, false, 0, false, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comes before the settings below, which would otherwise be wiped, and empties the library
        // object so that the asset count belongs to this row alone.
        resetStores();
        // The path may hold a folder or the blocking file of another row. This call clears the
        // folder and the next one the file; each leaves the other kind alone.
        QDir(services().folders().photoLibrary()).removeRecursively();
        QFile::remove(services().folders().photoLibrary());
        if (!row.libraryWritable) {
            // A file where the library's folder should be.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(services().folders().photoLibrary()).path()));
            // With a plain file at this path the library cannot create its folder, so the save
            // fails although access is authorized. The parent folder has to exist before the file
            // can be made.
            QFile blocker(services().folders().photoLibrary());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        SessionManager::shared().defaultAutosave = row.autosave;
        SessionManager::shared().defaultImageFormat = row.imageFormat;
        library().setAuthorizationStatus(row.readWrite, PhotoAccessLevel::readWrite);
        library().setAuthorizationStatus(row.addOnly, PhotoAccessLevel::addOnly);

        QPointer<KestruneImageView> viewer =
            present(picture(64, 48), QStringLiteral("Don't panic!"), [&](KestruneImageView& v) {
                v.saveImage = row.saveImage;
            });
        settle();

        if (row.saveImage) {
            // The name is given on load whenever saveImage is on, even if nothing is saved, so
            // this also holds for the denied and autosave-off rows. "Don't panic!" becomes
            // "dont_panic": the punctuation is dropped, the space turns into an underscore and a
            // UUID closes the name.
            EXPECT_TRUE(viewer->prompt_path.startsWith("dont_panic")) << qPrintable(viewer->prompt_path);
            EXPECT_TRUE(uuidTail.match(viewer->prompt_path).hasMatch()) << qPrintable(viewer->prompt_path);
        } else {
            EXPECT_TRUE(viewer->prompt_path.isEmpty());
        }

        const QList<platform::PhotoAsset> assets = library().assets();
        ASSERT_EQ(assets.size(), row.assets);
        if (row.assets == 1) {
            // The plain album save passes no name, so its asset must have an empty one although
            // prompt_path is set.
            EXPECT_EQ(assets.first().originalFileName, row.named ? viewer->prompt_path : QString());
            QFile file(library().filePath(assets.first()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Looks at the leading bytes of the file itself, so the format is proved by content
            // and not by an extension.
            EXPECT_TRUE(file.readAll().startsWith(row.signature));
        }

        PDLProgressHUD* hud = PDLProgressHUD::hudForView(viewer);
        if (row.hud) {
            ASSERT_NE(hud, nullptr);
            EXPECT_EQ(hud, viewer->hud2.data());
            EXPECT_EQ(hud->label->text(), "Photo Saved");
            EXPECT_EQ(hud->mode(), HudMode::customView);
            // It stays 1.5 s, then goes.
            clock().advance(1.4);
            EXPECT_EQ(PDLProgressHUD::hudForView(viewer), hud);
            // 1.4 s and 1.0 s make 2.4 s, well past 1.5 s. runAll() then finishes whatever hiding
            // has queued, and the posted deletion removes the widget, so the lookup returns null.
            clock().advance(1.0);
            clock().runAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(PDLProgressHUD::hudForView(viewer), nullptr);
        } else {
            // Time passes here too, so a HUD that came late would have appeared and left its mark
            // in hud2.
            clock().advance(1.0);
            clock().runAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(PDLProgressHUD::hudForView(viewer), nullptr);
            // The unwritable row is left out because its save gets as far as a HUD before failing;
            // only the other rows promise that none was made.
            if (row.libraryWritable) {
                EXPECT_TRUE(viewer->hud2.isNull());
            }
        }
        // The screen serves all rows, so this viewer has to go before the next one is presented.
        platform::ui::Presenter::dismiss(viewer, false);
        settle();
        QFile::remove(services().folders().photoLibrary());
    }
}

// Save: a PNG copy named from the prompt is offered to the export picker,
// with autosave off, and also by a viewer told not to name its picture on load.
TEST_F(KestruneImageViewTest, SaveOffersAPngCopyNamedFromThePrompt)
{
    // Holds each export request until the test answers it, which makes the state between request
    // and answer visible.
    auto picker = std::make_shared<platform::ui::ScriptedFilePicker>();
    platform::ui::FilePicker::setOverride(picker);
    // With autosave off, the library stays empty and the HUD seen below can only come from the
    // Save button.
    SessionManager::shared().defaultAutosave = false;
    for (bool nameOnLoad : {true, false}) {
        SCOPED_TRACE(nameOnLoad ? "named on load" : "named on save");
        QPointer<KestruneImageView> viewer = present(picture(90, 60), QStringLiteral("Don't panic!"),
                                                     [&](KestruneImageView& v) { v.saveImage = nameOnLoad; });
        settle();
        EXPECT_TRUE(library().assets().isEmpty());
        EXPECT_EQ(viewer->prompt_path.isEmpty(), !nameOnLoad);
        // Set to another mode first, so that popupMode afterwards is the work of the Save button.
        KestruneManager::shared().menuState = MenuState::editMode;

        QTest::mouseClick(viewer->saveButton, Qt::LeftButton);
        settle();
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
        ASSERT_EQ(picker->pendingCount(), 1);
        // The picker serves both passes, so the last request is the one made by this click.
        const QString source = picker->requests().last().sourcePath;
        // In the second pass the name was empty until now: Save makes one when loading did not,
        // and both passes end with the same kind of name.
        EXPECT_TRUE(viewer->prompt_path.startsWith("dont_panic")) << qPrintable(viewer->prompt_path);
        EXPECT_EQ(QFileInfo(source).fileName(), viewer->prompt_path + ".png");
        EXPECT_EQ(QFileInfo(source).path(), services().folders().documents());
        const QImage copy(source, "PNG");
        EXPECT_EQ(copy.size(), QSize(90, 60));
        ASSERT_FALSE(viewer->hud2.isNull());
        EXPECT_EQ(viewer->hud2->label->text(), "Saving...");

        // The answer completes the export. Only then is the temporary copy in the documents folder
        // removed and the HUD text changed from "Saving..." to "Photo Saved".
        ASSERT_TRUE(picker->respond(services().folders().documents() + "/../picked.png"));
        settle();
        EXPECT_FALSE(QFile::exists(source));
        ASSERT_FALSE(viewer->hud2.isNull());
        EXPECT_EQ(viewer->hud2->label->text(), "Photo Saved");
        clock().advance(2.0);
        settle();
        EXPECT_EQ(PDLProgressHUD::hudForView(viewer), nullptr);
        // Saving leaves the viewer open.
        EXPECT_FALSE(viewer.isNull());
        platform::ui::Presenter::dismiss(viewer, false);
        settle();
    }
    platform::ui::FilePicker::setOverride(nullptr);
}

// Each closing button: how the viewer goes and what the delegate hears.
TEST_F(KestruneImageViewTest, ButtonsCloseTheViewerAndReportThroughTheDelegate)
{
    struct Row {
        const char* name;
        // A pointer to a data member: it names the button without a viewer, and the loop applies
        // it to the viewer of each row with `->*`.
        QPushButton* KestruneImageView::*button;
        bool withImage;
        bool withEntry;
        bool animated;
        QStringList calls;
    };
    // A project entry turns Edit into openProject, and the picture is then not reported. Video and
    // upscale close the viewer even without a picture but report nothing. Only edit and close are
    // dismissed with animation.
    const Row rows[] = {
        {"edit", &KestruneImageView::editButton, true, false, true, {"editImage"}},
        {"edit a project", &KestruneImageView::editButton, true, true, true, {"openProject"}},
        {"again", &KestruneImageView::againButton, true, false, false, {}},
        {"video", &KestruneImageView::expandButton, true, false, false, {"createVideo"}},
        {"video without a picture", &KestruneImageView::expandButton, false, false, false, {}},
        {"upscale", &KestruneImageView::upscaleButton, true, false, false, {"upscaleImage"}},
        {"upscale without a picture", &KestruneImageView::upscaleButton, false, false, false, {}},
        {"close", &KestruneImageView::closeButton, true, false, true, {}},
    };
    SessionManager::shared().defaultAutosave = false;
    const QImage image = picture(120, 80);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The screen and the recorder outlive each row, so their records are emptied. A picture
        // left over from the previous row would otherwise satisfy the comparison at the end.
        screen->calls.clear();
        screen->lastImage = QImage();
        recorder->dismissals.clear();
        auto entry = std::make_shared<PDLEntry>(QStringLiteral("/projects/Harbour.pdl"), nullptr, 1u, std::nullopt);
        QPointer<KestruneImageView> viewer =
            present(row.withImage ? image : QImage(), QStringLiteral("a quiet harbour"), [&](KestruneImageView& v) {
                if (row.withEntry)
                    v.entry = entry;
            });
        QTest::mouseClick(viewer->*row.button, Qt::LeftButton);
        // The report waits for the dismissal to complete.
        EXPECT_TRUE(screen->calls.isEmpty());
        settle();
        ASSERT_EQ(recorder->dismissals.size(), 1);
        EXPECT_EQ(recorder->dismissals.first().animated, row.animated);
        EXPECT_TRUE(viewer.isNull());
        EXPECT_EQ(screen->calls, row.calls);
        // value(0) gives an empty string for an empty list, so rows that expect no report pass
        // through these checks.
        if (row.calls.value(0) == "editImage") {
            EXPECT_EQ(screen->lastPrompt, "a quiet harbour");
        }
        if (row.calls.value(0) == "openProject") {
            // Compares shared pointers, so the delegate must receive the very entry that was set
            // and not an equal one.
            EXPECT_EQ(screen->lastEntry, entry);
        }
        // The emptiness test must stay in front, since first() may not be called on an empty list.
        if (!row.calls.isEmpty() && row.calls.first() != "openProject") {
            EXPECT_EQ(screen->lastImage, image);
        }
    }
}

// Unlike video and upscale, Edit does not close a viewer that has no picture. Copy puts the prompt
// on the pasteboard and closes nothing either.
TEST_F(KestruneImageViewTest, EditWithoutAPictureAndCopyLeaveTheViewerOpen)
{
    SessionManager::shared().defaultAutosave = false;
    QPointer<KestruneImageView> viewer = present(QImage(), QStringLiteral("dunes under snow"));
    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    QTest::mouseClick(viewer->copyButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(viewer.isNull());
    EXPECT_TRUE(recorder->dismissals.isEmpty());
    EXPECT_TRUE(screen->calls.isEmpty());
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "dunes under snow");
}

// A viewer whose presenting screen is gone closes without reporting.
TEST_F(KestruneImageViewTest, AGoneDelegateHearsNothing)
{
    SessionManager::shared().defaultAutosave = false;
    // A delegate apart from the presenting screen, so that it can be destroyed while the viewer is
    // still shown.
    auto other = std::make_unique<RecordingScreen>();
    QPointer<KestruneImageView> viewer = present(picture(10, 10), QStringLiteral("p"));
    viewer->delegate = other.get();
    viewer->onEdit();
    // onEdit() has started the dismissal, but its report is still waiting. The delegate dies in
    // between, and settle() then runs the completion, which must notice that and not call through
    // a dangling pointer.
    other.reset();
    settle();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(screen->calls.isEmpty());
}

// Adds a local server as the cloud database. Each test gets its own, so request counts start at
// zero.
class GalleryPublishingTest : public KestruneImageViewTest {
protected:
    void SetUp() override
    {
        // Has to run first: it resets the session manager and would undo the autosave setting
        // below.
        KestruneImageViewTest::SetUp();
        SessionManager::shared().defaultAutosave = false;
        services().settings().set("cloud_database_url", server.url("/db"));
    }
    static BlurLoader* overlay(QWidget* viewer)
    {
        // Looks only at direct children of the viewer, and returns null when there is no overlay,
        // which is how the tests see that it was removed.
        const QList<BlurLoader*> loaders = viewer->findChildren<BlurLoader*>(QString(), Qt::FindDirectChildrenOnly);
        return loaders.isEmpty() ? nullptr : loaders.first();
    }
    // Publishes and waits until the overlay has gone.
    void publishAndWait(KestruneImageView& viewer)
    {
        // Called directly because the publish button is hidden and could not be clicked.
        // Publishing waits on real loopback traffic, so the events are pumped until the viewer
        // reports the end, and the rest is settled after that.
        viewer.onPublish();
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return !viewer.isPublishing(); }));
        remote_test::settle(clock());
    }
    // Lists plain files only. The picture sent with the record passes through this folder, so an
    // empty list means that nothing was left behind.
    QStringList documents()
    {
        return QDir(env.services().folders().documents()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    LoopbackServer server;
};

TEST_F(GalleryPublishingTest, RecordFieldsFollowThePicture)
{
    struct Row {
        const char* name;
        QSize size;
        int aspectRatio;
        QSize icon;
    };
    // The longer side of the icon becomes 1024 and the shape is kept, whether that shrinks or
    // enlarges. 2048 by 1024 is halved to 1024 by 512; 500 by 1000 grows by 1.024 to 512 by 1024;
    // 300 by 300 grows to 1024 by 1024.
    const Row rows[] = {
        {"wide", {2048, 1024}, 0, {1024, 512}},
        {"tall", {500, 1000}, 1, {512, 1024}},
        {"square, enlarged", {300, 300}, 2, {1024, 1024}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // The answer must be queued before publishing starts. An empty JSON object is enough to
        // count as success.
        server.enqueue(LoopbackServer::Response::json(QJsonObject{}));
        sounds.clear();
        QPointer<KestruneImageView> viewer = present(picture(row.size.width(), row.size.height()),
                                                     QStringLiteral("glass city"));
        // One millisecond of slack on each side keeps rounding of the published time from failing
        // the range check.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        // publishAndWait() is not used here, since the overlay has to be examined while the
        // request is still under way.
        viewer->onPublish();
        // The overlay covers the screen at half opacity while the record travels.
        BlurLoader* loader = overlay(viewer);
        ASSERT_NE(loader, nullptr);
        EXPECT_DOUBLE_EQ(ViewHelpers::alpha(loader), 0.5);
        EXPECT_EQ(loader->geometry(), viewer->rect());
        ASSERT_TRUE(remote_test::pump(clock(), [&] { return !viewer->isPublishing(); }));
        remote_test::settle(clock());
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

        ASSERT_EQ(server.requestCount(), 1);
        const LoopbackServer::Request request = server.lastRequest();
        ASSERT_TRUE(request.path.startsWith("/db/records/ImageGallery/")) << qPrintable(request.path);
        const QString recordName = request.path.section('/', -1);
        // The first part is the JSON with the fields, the second the icon as a file.
        ASSERT_EQ(request.parts.size(), 2);
        const QJsonObject fields = QJsonDocument::fromJson(request.parts.at(0).data).object();
        // Each field is an object with a type and a value. A missing key yields an empty result,
        // so the comparison fails and nothing crashes.
        auto value = [&](const char* key) { return fields.value(key).toObject().value("value"); };
        auto type = [&](const char* key) { return fields.value(key).toObject().value("type").toString(); };
        const QString id = value("ID").toString();
        EXPECT_TRUE(uuidTail.match(id).hasMatch()) << qPrintable(id);
        EXPECT_TRUE(uuidTail.match(recordName).hasMatch()) << qPrintable(recordName);
        // The record and the picture have separate UUIDs. Both file names below are built from the
        // picture's ID, not from the record name.
        EXPECT_NE(recordName, id);
        EXPECT_EQ(value("iconName").toString(), "icon_" + id + ".jpg");
        EXPECT_EQ(value("imageName").toString(), id + ".jpg");
        EXPECT_EQ(value("model").toString(), "Leonardo");
        EXPECT_EQ(value("prompt").toString(), "glass city");
        EXPECT_EQ(type("aspectRatio"), "int64");
        EXPECT_EQ(value("aspectRatio").toInteger(), row.aspectRatio);
        EXPECT_EQ(type("dateModified"), "date");
        const QDateTime published = QDateTime::fromString(value("dateModified").toString(), Qt::ISODateWithMs);
        EXPECT_TRUE(published >= before && published <= after) << qPrintable(value("dateModified").toString());
        // ID, iconName, imageName, model, prompt, aspectRatio and dateModified make seven; a field
        // added to the record fails here until it is checked above.
        EXPECT_EQ(fields.size(), 7);

        const LoopbackServer::Request::Part icon = request.parts.at(1);
        EXPECT_EQ(icon.name, "iconData");
        EXPECT_EQ(icon.contentType, "image/jpeg");
        // Decodes the bytes that arrived, so the size is that of the sent JPEG itself.
        const QImage decoded = QImage::fromData(icon.data, "JPEG");
        EXPECT_EQ(decoded.size(), row.icon);

        // Done: the overlay is gone, the music plays, the asset file is removed.
        EXPECT_EQ(overlay(viewer), nullptr);
        EXPECT_EQ(sounds, QStringList{"music.aif"});
        EXPECT_TRUE(documents().isEmpty()) << qPrintable(documents().join(", "));
        platform::ui::Presenter::dismiss(viewer, false);
        settle();
    }
}

TEST_F(GalleryPublishingTest, AFailedPublicationRemovesTheOverlay)
{
    // The server answers with an error status, after which there must be no overlay, no music and
    // no leftover file.
    server.enqueue(LoopbackServer::Response::text("no", 500));
    QPointer<KestruneImageView> viewer = present(picture(640, 480), QStringLiteral("orchard"));
    publishAndWait(*viewer);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(overlay(viewer), nullptr);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_TRUE(documents().isEmpty());

    // Without a configured database the answer is a failure too.
    services().settings().set("cloud_database_url", "");
    publishAndWait(*viewer);
    // The count stays at 1: without an address the attempt fails before any request reaches the
    // server. It also shows that the same viewer can try again after a failure.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(overlay(viewer), nullptr);

    // The screen is usable again: Edit still reports.
    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->calls, QStringList{"editImage"});
}

TEST_F(GalleryPublishingTest, NothingIsPublishedWithoutAPromptOrPicture)
{
    // Three cases: no prompt at all, a prompt that is present but empty, and a prompt without a
    // picture.
    for (const auto& [image, prompt] : {std::pair{picture(40, 40), std::optional<QString>()},
                                        std::pair{picture(40, 40), std::optional<QString>(QString())},
                                        std::pair{QImage(), std::optional<QString>("words")}}) {
        QPointer<KestruneImageView> viewer = present(image, prompt);
        viewer->onPublish();
        // Tested right after the call: publishing is refused at once, not started and then given
        // up.
        EXPECT_FALSE(viewer->isPublishing());
        EXPECT_EQ(overlay(viewer), nullptr);
        platform::ui::Presenter::dismiss(viewer, false);
        settle();
    }
    // Gives a request sent by mistake the time to arrive before the count is read.
    remote_test::settle(clock());
    EXPECT_EQ(server.requestCount(), 0);
}

// 0 means wider than tall, 1 taller than wide and 2 equal sides. The comparison is exact: 1024 by
// 1023 is one pixel off square and already counts as wide.
TEST(GalleryAspectRatio, ByShape)
{
    EXPECT_EQ(gallery::aspectRatio({2048, 1024}), 0);
    EXPECT_EQ(gallery::aspectRatio({1024, 1023}), 0);
    EXPECT_EQ(gallery::aspectRatio({500, 1000}), 1);
    EXPECT_EQ(gallery::aspectRatio({77, 77}), 2);
}

} // namespace
