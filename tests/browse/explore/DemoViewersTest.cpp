// The demo picture viewer and the demo grid, presented as the program
// presents them and driven by clicks: the viewer's delegate table (Again and
// Edit through the demo grid or the projects browser, always after the
// viewer has closed), its buttons when hidden, the image-to-video screen
// opened over it; the grid's pictures of one category, the viewer it opens
// for a picture, and each answer of the viewer passed on only after the grid
// has closed as well.
#include "ai/edit/KestruneUpscale.h"
#include "ai/image/DemoImageDelegate.h"
#include "ai/image/DemoImageView.h"
#include "ai/image/DemoImagesView.h"
#include "ai/image/DemoImagesViewDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/ProjectDelegate.h"
#include "ai/screens/KestruneVideo.h"
#include "app/KestruneManager.h"
#include "catalogue/KestruneData.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/PDLEntry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

// Format_RGB32 matters to the comparisons below: QImage equality also compares the pixel format,
// so a picture read back from disk has to be converted to this one first.
QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Records each report with what was still on screen when it came.
class Owner : public DemoImageDelegate, public ProjectDelegate, public DemoImagesViewDelegate {
public:
    QStringList log;
    // The three lists grow together with log, so index n in each describes the state at the moment
    // of report n.
    QList<IMAGE_MODELS> modelWhenTold;
    QList<bool> viewerGoneWhenTold;
    QList<bool> gridGoneWhenTold;
    QImage editedImage;
    std::shared_ptr<PDLEntry> openedEntry;
    // Guarded pointers turn null when the widget is deleted, so a later check on a viewer or grid
    // that has gone never reads a dangling address.
    QPointer<QWidget> viewer;
    QPointer<QWidget> grid;

    // Reads the shared model and the presentation state during the call itself. Looking at them
    // after the queue has drained could not show whether the closing came before or after the
    // report.
    void note(const QString& line)
    {
        log << line;
        modelWhenTold << KestruneUser::shared().imageModel;
        // A null pointer counts as gone, which covers a deleted viewer and also one that was never
        // set. A test that wants a meaningful answer must therefore set viewer or grid before the
        // report arrives.
        viewerGoneWhenTold << (!viewer || !Presenter::isPresented(viewer));
        gridGoneWhenTold << (!grid || !Presenter::isPresented(grid));
    }

    void demoImageUsePrompt(const QString& prompt) override { note("demo.usePrompt:" + prompt); }
    void demoImageEdit(const QImage& image, const QString& prompt) override
    {
        editedImage = image;
        note("demo.edit:" + prompt);
    }
    void demoImageOpenEntry(const std::shared_ptr<PDLEntry>& entry) override
    {
        openedEntry = entry;
        note("demo.openEntry");
    }

    // The prefixes demo, project and grid tell the three interfaces apart in one log. No expected
    // log holds this line, so a stray call breaks the comparison.
    void closeBrowser() override { note("project.closeBrowser"); }
    void recreateImage(const QString& prompt) override { note("project.recreate:" + prompt); }
    void editProject(const std::shared_ptr<PDLEntry>& entry) override
    {
        openedEntry = entry;
        note("project.edit");
    }
    void createVideo(const QImage&) override { note("project.createVideo"); }

    void demoImagesUsePrompt(const QString& prompt) override { note("grid.usePrompt:" + prompt); }
    void demoImagesEdit(const QImage& image, const QString& prompt) override
    {
        editedImage = image;
        note("grid.edit:" + prompt);
    }
    void demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry) override
    {
        openedEntry = entry;
        note("grid.openEntry");
    }
};

class DemoViewersTest : public testing_support::ServicesTest {
protected:
    // The shared user and data are reset before any view exists, so each test starts from their
    // defaults. The in-memory pasteboard keeps the copy test away from the real one, and the
    // window is larger than the 1500 by 1200 sheet.
    void SetUp() override
    {
        KestruneUser::resetShared();
        KestruneData::resetShared();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        window = std::make_unique<QWidget>();
        window->resize(1600, 1300);
        window->show();
    }
    // The window goes first, then the queue is drained while the test pasteboard and the shared
    // objects are still those of this test. Resetting them earlier would let leftover work run
    // against the next test's state.
    void TearDown() override
    {
        window.reset();
        clock().runAll();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        KestruneData::resetShared();
        KestruneUser::resetShared();
    }

    // Unanimated, with a size that the tests look for again on the screens opened from a viewer or
    // a grid.
    static platform::ui::PresentationOptions sheet()
    {
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        return options;
    }

    // The fields are filled in before presenting. Luma differs from flux, the model a reset user
    // has, so a test can see whether a button changed the session's model. Only bare pointers to
    // the owners are handed over, so they must outlive the work still queued.
    DemoImageView* presentViewer(const QImage& image, const QString& prompt, DemoImageDelegate* demo,
                                 ProjectDelegate* projects, std::shared_ptr<PDLEntry> entry = {})
    {
        auto* viewer = new DemoImageView;
        viewer->image = image;
        viewer->prompt = prompt;
        viewer->model = IMAGE_MODELS::luma;
        viewer->delegate = demo;
        viewer->projectDelegate = projects;
        // Null for a plain picture. A set entry makes the viewer show a project, which changes
        // what Edit reports.
        viewer->entry = std::move(entry);
        Presenter::present(viewer, window.get(), sheet());
        clock().runPending();
        return viewer;
    }

    std::unique_ptr<QWidget> window;
};

// Each call builds a separate entry. The tests compare the shared pointers, so what they check is
// that the same object came through, not one with equal contents.
std::shared_ptr<PDLEntry> someEntry()
{
    return std::make_shared<PDLEntry>(QStringLiteral("/tmp/x/Vistaloom_A.vlm"), nullptr, 0u, std::nullopt);
}

// Each row clicks one button with a given set of owners and compares the whole log, so an extra,
// absent or reordered report fails. Again is told to one owner, the demo delegate before the
// projects browser. Edit of a project is told to both, while Edit of a plain picture is told to
// the demo delegate alone.
TEST_F(DemoViewersTest, TheViewerTellsItsOwnersAfterClosing)
{
    enum class Who { demo, projects, both, none };
    struct Row {
        const char* name;
        const char* button;
        Who who;
        bool withEntry;
        bool withImage;
        QString prompt;
        QStringList log;
        // True where the click must also write the model and the prompt to the shared user, which
        // in this table is Again with a demo delegate.
        bool userTouched;
    };
    const Row table[] = {
        {"again, demo grid", "againButton", Who::demo, false, true, "a red fox", {"demo.usePrompt:a red fox"}, true},
        {"again, empty prompt", "againButton", Who::demo, false, true, "", {"demo.usePrompt:Please enter a prompt"}, true},
        {"again, both: the demo grid only", "againButton", Who::both, false, true, "a red fox",
         {"demo.usePrompt:a red fox"}, true},
        {"again, projects browser", "againButton", Who::projects, false, true, "a red fox",
         {"project.recreate:a red fox"}, false},
        {"again, no owner", "againButton", Who::none, false, true, "a red fox", {}, false},
        {"edit of a project, both: demo first", "editButton", Who::both, true, true, "a red fox",
         {"demo.openEntry", "project.edit"}, false},
        {"edit of a project, projects browser", "editButton", Who::projects, true, true, "a red fox",
         {"project.edit"}, false},
        {"edit of a picture, both: no project call", "editButton", Who::both, false, true, "a red fox",
         {"demo.edit:a red fox"}, false},
        {"edit of a picture, projects browser", "editButton", Who::projects, false, true, "a red fox", {}, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Reset per row, because an earlier row may have left luma and its own prompt behind. The
        // marker "before" then shows whether this row wrote a prompt.
        KestruneUser::resetShared();
        KestruneUser::shared().lastPrompt = QStringLiteral("before");
        Owner owner;
        // An absent owner is a null delegate, so the rows also cover the viewer's handling of
        // null.
        DemoImageDelegate* demo = row.who == Who::demo || row.who == Who::both ? &owner : nullptr;
        ProjectDelegate* projects = row.who == Who::projects || row.who == Who::both ? &owner : nullptr;
        const std::shared_ptr<PDLEntry> entry = row.withEntry ? someEntry() : nullptr;
        const QImage picture = solid(Qt::darkCyan, 64, 48);
        DemoImageView* viewer = presentViewer(picture, row.prompt, demo, projects, entry);
        // Set before the click, since a null viewer would be noted as already gone.
        owner.viewer = viewer;
        QTest::mouseClick(viewer->findChild<QPushButton*>(QLatin1String(row.button)), Qt::LeftButton);
        // The queue has not been run since the click, so a report made directly from the click
        // handler would show up here.
        EXPECT_TRUE(owner.log.isEmpty()) << "nothing is told before the viewer has closed";
        clock().runAll();

        EXPECT_EQ(owner.log, row.log);
        EXPECT_FALSE(owner.viewer && Presenter::isPresented(owner.viewer));
        // Runs zero times for a row that expects no report; the log comparison above covers that
        // case.
        for (const bool gone : owner.viewerGoneWhenTold)
            EXPECT_TRUE(gone);
        if (row.userTouched) {
            // Uses the model noted during the report, not the current one, so setting it after the
            // report would fail.
            EXPECT_EQ(owner.modelWhenTold.value(0), IMAGE_MODELS::luma) << "the model is set before the grid hears";
            // Takes the text after the first colon: "demo.usePrompt:a red fox" gives "a red fox".
            // For the empty prompt this means the placeholder sentence is stored as the last
            // prompt too.
            EXPECT_EQ(KestruneUser::shared().lastPrompt, row.log.value(0).section(':', 1));
        } else {
            EXPECT_EQ(KestruneUser::shared().imageModel, IMAGE_MODELS::flux);
            EXPECT_EQ(KestruneUser::shared().lastPrompt, QStringLiteral("before"));
        }
        if (row.withEntry && !row.log.isEmpty()) {
            EXPECT_EQ(owner.openedEntry, entry);
        }
        if (row.log.value(0).startsWith("demo.edit")) {
            EXPECT_EQ(owner.editedImage, picture);
        }
    }
}

// Both owners and an entry are present, so the missing picture is the only thing that can hold the
// click back. The viewer must also stay open.
TEST_F(DemoViewersTest, EditWithoutAPictureDoesNothing)
{
    Owner owner;
    DemoImageView* viewer = presentViewer({}, QStringLiteral("a red fox"), &owner, &owner, someEntry());
    // If the viewer did close and was deleted, the assertion on this pointer stops the test before
    // the raw one is used.
    QPointer<DemoImageView> alive(viewer);
    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(owner.log.isEmpty());
    ASSERT_TRUE(alive);
    EXPECT_TRUE(Presenter::isPresented(viewer));
}

// Runs once with the buttons and once without. Only the start of the stem is checked: "Don't
// panic!" loses its apostrophe, is lowercased and gets an underscore for the space, and whatever
// follows "dont_panic" is left open.
TEST_F(DemoViewersTest, HiddenButtonsLeaveAgainCentredAndTheStemFollowsThePrompt)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        auto* viewer = new DemoImageView;
        viewer->image = solid(Qt::gray, 40, 40);
        viewer->prompt = QStringLiteral("Don't panic!");
        viewer->hideButtons = hide;
        Presenter::present(viewer, window.get(), sheet());
        clock().runAll();
        for (QPushButton* button :
             {viewer->saveButton, viewer->shareButton, viewer->editButton, viewer->expandButton, viewer->upscaleButton})
            EXPECT_EQ(button->isVisible(), !hide) << button->objectName().toStdString();
        EXPECT_TRUE(viewer->againButton->isVisible());
        EXPECT_TRUE(viewer->prompt_path.startsWith(QStringLiteral("dont_panic"))) << viewer->prompt_path.toStdString();
        EXPECT_TRUE(viewer->textView->isReadOnly());
        EXPECT_EQ(viewer->textView->toPlainText(), viewer->prompt);
        if (hide) {
            // Mapped into the viewer's coordinates, because the button's own rectangle starts at
            // its own corner. The tolerance of 1 absorbs integer halving of odd widths.
            const QPoint centre = viewer->againButton->mapTo(viewer, viewer->againButton->rect().center());
            EXPECT_NEAR(centre.x(), viewer->width() / 2, 1);
        }
        // Both passes share one window, so the first viewer has to be gone before the second is
        // presented.
        Presenter::dismiss(viewer, false);
        clock().runAll();
    }
}

// Follows the copy through its life: absent on opening, written when Save is clicked, offered to
// the picker, and removed once the picker has answered without a destination.
TEST_F(DemoViewersTest, SaveOffersAPngCopyNamedFromThePromptAndNothingGoesToTheLibrary)
{
    KestruneManager::resetShared();
    // The scripted picker keeps the request until respond is called, which leaves time to inspect
    // the file while the question is still open.
    auto picker = std::make_shared<platform::ui::ScriptedFilePicker>();
    platform::ui::FilePicker::setOverride(picker);
    const QImage picture = solid(Qt::darkMagenta, 60, 40);
    DemoImageView* viewer = presentViewer(picture, QStringLiteral("Don't panic!"), nullptr, nullptr);
    const QString documents = platform::Services::current().folders().documents();
    EXPECT_TRUE(QDir(documents).entryList(QDir::Files).isEmpty()) << "opening saves nothing";

    QTest::mouseClick(viewer->saveButton, Qt::LeftButton);
    clock().runPending();
    ASSERT_EQ(picker->requests().size(), 1);
    const QFileInfo copy(picker->requests()[0].sourcePath);
    EXPECT_EQ(copy.completeBaseName(), viewer->prompt_path);
    EXPECT_TRUE(copy.completeBaseName().startsWith(QStringLiteral("dont_panic")));
    EXPECT_EQ(copy.suffix(), QStringLiteral("png"));
    // Reads the file from disk. The PNG reader chooses its own pixel format, so the result is
    // converted before it is compared.
    EXPECT_EQ(QImage(copy.absoluteFilePath()).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);

    ASSERT_TRUE(picker->respond(std::nullopt));
    clock().runAll();
    // This is the first question to the file system through copy. QFileInfo caches what it learns,
    // so calling exists() before the answer could leave a stale true here.
    EXPECT_FALSE(copy.exists());
    EXPECT_TRUE(Presenter::isPresented(viewer));
    // The picker override and the manager are global and the fixture's TearDown does not reset
    // them, so the test puts them back itself.
    platform::ui::FilePicker::setOverride(nullptr);
    KestruneManager::resetShared();
}

// Presented without a picture, which shows that copying depends on the prompt alone. The click
// acts at once, with no turn of the queue, and leaves the viewer open.
TEST_F(DemoViewersTest, CopyPutsThePromptOnThePasteboard)
{
    DemoImageView* viewer = presentViewer({}, QStringLiteral("a lighthouse in fog"), nullptr, nullptr);
    QTest::mouseClick(viewer->copyButton, Qt::LeftButton);
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), QStringLiteral("a lighthouse in fog"));
    EXPECT_TRUE(Presenter::isPresented(viewer));
}

TEST_F(DemoViewersTest, VideoOpensTheImageToVideoScreenOverTheViewer)
{
    platform::ui::PresentationRecorder recorder(true);
    DemoImageView* viewer = presentViewer(solid(Qt::darkYellow, 900, 600), QStringLiteral("a barn"), nullptr, nullptr);
    QTest::mouseClick(viewer->expandButton, Qt::LeftButton);
    EXPECT_EQ(Presenter::topmostPresented(window.get()), viewer) << "it opens on the next turn of the main queue";
    clock().runAll();
    // The cast gives null when some other screen is on top, and the assertion then ends the test
    // before any member is used.
    auto* video = qobject_cast<KestruneVideo*>(Presenter::topmostPresented(window.get()));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Presenter::presentingScreen(video), viewer);
    EXPECT_TRUE(Presenter::isPresented(viewer));
    EXPECT_EQ(Presenter::style(video), platform::ui::PresentationStyle::overFullScreen);
    // The viewer's own sheet size is carried over to the screen it opens.
    EXPECT_EQ(Presenter::preferredContentSize(video), QSize(1500, 1200));
    EXPECT_FALSE(recorder.presentations.last().animated);
    EXPECT_TRUE(video->showCloseButton);
    EXPECT_TRUE(video->closeButton->isVisible());
    EXPECT_TRUE(video->imageLoaded);
    // A 900 by 600 picture arrives as 1280 by 768, so the screen does not keep the source's size
    // or its 3:2 proportions.
    EXPECT_EQ(video->image.size(), QSize(1280, 768));
}

TEST_F(DemoViewersTest, UpscaleOpensTheUpscaleScreenOnThePictureOverTheViewer)
{
    platform::ui::PresentationRecorder recorder(true);
    const QImage picture = solid(Qt::darkCyan, 700, 500);
    DemoImageView* viewer = presentViewer(picture, QStringLiteral("a quay at dusk"), nullptr, nullptr);
    // A decoy of another size and colour, set just before the click. If the screen took its
    // picture from the session, the equality check below would fail.
    KestruneUser::shared().tempImage = solid(Qt::red, 10, 10);
    QTest::mouseClick(viewer->upscaleButton, Qt::LeftButton);
    EXPECT_EQ(Presenter::topmostPresented(window.get()), viewer) << "it opens on the next turn of the main queue";
    clock().runAll();
    auto* upscale = qobject_cast<KestruneUpscale*>(Presenter::topmostPresented(window.get()));
    ASSERT_NE(upscale, nullptr);
    EXPECT_EQ(Presenter::presentingScreen(upscale), viewer);
    EXPECT_TRUE(Presenter::isPresented(viewer));
    EXPECT_EQ(Presenter::style(upscale), platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(Presenter::preferredContentSize(upscale), QSize(1500, 1200));
    EXPECT_FALSE(recorder.presentations.last().animated);
    EXPECT_TRUE(upscale->imageLoaded);
    // Full equality at 700 by 500 also shows that the picture is handed over unscaled, unlike on
    // the video screen.
    EXPECT_EQ(upscale->image, picture) << "the viewer's picture, not the session's temporary image";

    // Without a picture the button does nothing.
    Presenter::dismiss(upscale, false);
    // Closed from the top down, so that the empty viewer below is the only screen over the window
    // and the last check is unambiguous.
    Presenter::dismiss(viewer, false);
    clock().runAll();
    DemoImageView* empty = presentViewer({}, QStringLiteral("nothing"), nullptr, nullptr);
    QTest::mouseClick(empty->upscaleButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(Presenter::topmostPresented(window.get()), empty);
}

// The grid: a few records of both categories, one with a model number
// outside the list.
QList<InspirationImage> records()
{
    // The file numbers differ from the ids on purpose of the checks: id 2 has inspiration_1.jpg,
    // so using an id or a list position as the file number would be noticed.
    const auto row = [](qint64 id, qint64 category, const char* image, const char* prompt, qint64 model) {
        InspirationImage r;
        r.ID = id;
        r.categoryID = category;
        r.imagePath = QString::fromLatin1(image);
        r.iconPath = QString::fromLatin1(image);
        r.prompt = QString::fromLatin1(prompt);
        r.modelID = model;
        return r;
    };
    return {row(0, 0, "inspiration_0.jpg", "a lake", 6), row(1, 1, "inspiration_10.jpg", "a portrait", 0),
            row(2, 0, "inspiration_1.jpg", "a field", 9), row(3, 1, "inspiration_11.jpg", "another portrait", 5)};
}

// The records must be in the shared data before the view loads, since that is when the grid picks
// its category. The two categories alternate in the list, so the filter has to skip records and
// still keep their order.
TEST_F(DemoViewersTest, TheGridShowsOneCategoryInSquaresPerIdiom)
{
    KestruneData::shared().InspirationImages = records();
    struct Row {
        DemoImagesCategory category;
        QList<qint64> ids;
    };
    for (const Row& row : {Row{DemoImagesCategory::image, {0, 2}}, Row{DemoImagesCategory::portrait, {1, 3}}}) {
        DemoImagesView grid;
        grid.demoImageCategory = row.category;
        // This grid is never presented, so its view has to be loaded by hand.
        grid.loadViewIfNeeded();
        QList<qint64> ids;
        for (const InspirationImage& r : grid.profiles)
            ids << r.ID;
        EXPECT_EQ(ids, row.ids);
        EXPECT_EQ(grid.collectionView->numberOfItemsInSection(0), row.ids.size());
    }
    // Pad and mac give the same side for the same width. The phone gets 171 from 390, nearly as
    // large a square from less than half the width.
    EXPECT_EQ(DemoImagesView::itemSide(820, platform::ui::DeviceIdiom::pad), 185);
    EXPECT_EQ(DemoImagesView::itemSide(820, platform::ui::DeviceIdiom::mac), 185);
    EXPECT_EQ(DemoImagesView::itemSide(390, platform::ui::DeviceIdiom::phone), 171);
}

class GridTest : public DemoViewersTest {
protected:
    // The base SetUp has to run first: it creates the window and resets the shared data, which
    // would wipe records filled in earlier. The result is a stack of window, screen and grid, so a
    // test can tell "the grid closed" from "everything closed".
    void SetUp() override
    {
        DemoViewersTest::SetUp();
        KestruneData::shared().InspirationImages = records();
        screen = new QWidget;
        Presenter::present(screen, window.get(), sheet());
        grid = new DemoImagesView;
        grid->demoImageCategory = DemoImagesCategory::image;
        grid->hideButtons = true;
        grid->delegate = &owner;
        Presenter::present(grid, screen, sheet());
        clock().runAll();
        owner.grid = grid;
    }

    // Clicks the grid's item and answers the viewer it opened.
    DemoImageView* openItem(int item)
    {
        // Cells are looked up by index path, so the layout has to be current before asking for
        // one.
        grid->collectionView->layoutIfNeeded();
        CollectionViewCell* cell = grid->collectionView->cellForItemAtIndexPath({0, item});
        // A fatal gtest assertion returns void and cannot be used in a function with a result,
        // hence the plain check followed by an explicit return. Callers assert that the viewer is
        // not null.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        clock().runAll();
        auto* viewer = qobject_cast<DemoImageView*>(Presenter::topmostPresented(window.get()));
        owner.viewer = viewer;
        return viewer;
    }

    // The grid is given this object's address. As a member it outlives TearDown, where the window
    // is destroyed and the queue drained.
    Owner owner;
    QPointer<QWidget> screen;
    QPointer<DemoImagesView> grid;
};

// Items count within the category: item 1 is the record with id 2, because the portrait between
// them is skipped. Its model number 9 is outside the list and becomes leonardo, while 6 on item 0
// becomes luma.
TEST_F(GridTest, APictureOpensInTheViewer)
{
    struct Row {
        int item;
        const char* image;
        const char* prompt;
        IMAGE_MODELS model;
    };
    for (const Row& row : {Row{0, "inspiration_0.jpg", "a lake", IMAGE_MODELS::luma},
                           Row{1, "inspiration_1.jpg", "a field", IMAGE_MODELS::leonardo}}) {
        SCOPED_TRACE(row.item);
        DemoImageView* viewer = openItem(row.item);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(Presenter::presentingScreen(viewer), grid.data());
        EXPECT_EQ(viewer->image, platform::Resources::shared().image(QString::fromLatin1(row.image)));
        EXPECT_FALSE(viewer->image.isNull());
        EXPECT_EQ(viewer->prompt, QString::fromLatin1(row.prompt));
        EXPECT_EQ(viewer->model, row.model);
        EXPECT_TRUE(viewer->hideButtons);
        // The viewer answers to the grid, not to the grid's own owner, which is what lets the grid
        // close before passing the answer on. The cast selects the base class pointer that the
        // delegate field holds.
        EXPECT_EQ(viewer->delegate, static_cast<DemoImageDelegate*>(grid.data()));
        EXPECT_EQ(Presenter::preferredContentSize(viewer), QSize(1500, 1200));
        QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
        clock().runAll();
        // Closing the viewer must leave the grid up; the next pass opens its item from the same
        // grid.
        EXPECT_TRUE(grid && Presenter::isPresented(grid));
    }
    EXPECT_TRUE(owner.log.isEmpty());
}

// One click sets off a chain: the viewer closes and tells the grid, the grid closes and tells the
// owner. A single log line with both "gone" lists at true shows the owner heard once, at the end.
TEST_F(GridTest, TheViewersAnswerReachesTheScreenAfterTheGridHasClosed)
{
    DemoImageView* viewer = openItem(0);
    ASSERT_NE(viewer, nullptr);
    QTest::mouseClick(viewer->againButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(owner.log, QStringList{"grid.usePrompt:a lake"});
    EXPECT_EQ(owner.viewerGoneWhenTold, QList<bool>{true});
    EXPECT_EQ(owner.gridGoneWhenTold, QList<bool>{true});
    EXPECT_EQ(Presenter::topmostPresented(window.get()), screen.data()) << "the screen is on top again";
}

TEST_F(GridTest, EditAndOpenEntryArePassedOnTheSameWay)
{
    // As the replace screen shows the grid: with the viewer's buttons.
    grid->hideButtons = false;
    DemoImageView* viewer = openItem(1);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->hideButtons);
    // Copied before the click, since the viewer closes during the run and must not be read
    // afterwards.
    const QImage picture = viewer->image;
    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(owner.log, QStringList{"grid.edit:a field"});
    EXPECT_EQ(owner.editedImage, picture);
    EXPECT_EQ(owner.gridGoneWhenTold, QList<bool>{true});

    // A project entry, as a gallery viewer reports it.
    Owner second;
    // A second grid over the same screen, because the first one closed when it passed on the edit.
    auto* other = new DemoImagesView;
    other->delegate = &second;
    Presenter::present(other, screen, sheet());
    clock().runAll();
    second.grid = other;
    const std::shared_ptr<PDLEntry> entry = someEntry();
    // Calls the grid's delegate method directly, with no viewer involved. The grid must still wait
    // until it has closed, so the log stays empty until the queue runs.
    other->demoImageOpenEntry(entry);
    EXPECT_TRUE(second.log.isEmpty());
    clock().runAll();
    EXPECT_EQ(second.log, QStringList{"grid.openEntry"});
    EXPECT_EQ(second.openedEntry, entry);
    EXPECT_EQ(second.gridGoneWhenTold, QList<bool>{true});
}

// Closing without a choice ends the grid and uncovers the screen, and the owner hears nothing.
TEST_F(GridTest, CloseReportsNothing)
{
    QTest::mouseClick(grid->closeButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(grid && Presenter::isPresented(grid));
    EXPECT_TRUE(owner.log.isEmpty());
    EXPECT_EQ(Presenter::topmostPresented(window.get()), screen.data());
}

} // namespace
