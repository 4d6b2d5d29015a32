// The classic home over the running editor and the real project library:
// clicking a recent project opens it in the editor and closes the home,
// while a package without a photo leaves both as they were; the photo button
// opens the picker on the photo library, whose picture becomes the editor's
// photo. Every click goes through the real widgets.
#include "editor/projects/ProjectFixture.h"

#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "browse/home/HomeProjectsViewController.h"
#include "browse/home/ProjectCell.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/Presenter.h"
#include "support/LoopbackServer.h"

#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace project_test;
using platform::ui::Presenter;

namespace {

// Here the fixture's running editor plays the home's three delegate roles at once, so a test reads
// the outcome of a click from the editor's own image view instead of from a recorder.
class HomeEndToEndTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        shown = std::make_unique<platform::ui::PresentationRecorder>(true);
        // With this flag unset, the what's-new sheet would come up while presentHome runs the
        // clock out, and would stand where the tests look for the picker.
        services().defaults().setBool(QString::fromLatin1(HomeProjectsViewController::newsShownKey), true);
    }
    void TearDown() override
    {
        // The QPointer is null once a test has closed and destroyed the home, so the home is not
        // deleted twice. Work still queued on the clock then runs while the recorder and the base
        // fixture are in place.
        if (home)
            delete home.data();
        clock().runAll();
        shown.reset();
        ProjectTest::TearDown();
    }

    // The reference returned is good only as long as the home lives. After an action that may
    // close it, ask homeIsUp, which reads the QPointer and gives false once the screen has been
    // destroyed.
    HomeProjectsViewController& presentHome()
    {
        auto* screen = new HomeProjectsViewController();
        screen->delegate = editor.get();
        screen->quennelViewDelegate = editor.get();
        screen->photoDelegate = editor.get();
        home = screen;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = kTabBarPresentedSize;
        options.animated = false;
        Presenter::present(screen, editor.get(), options);
        clock().runAll();
        return *screen;
    }

    // Clicks the strip's square of the project at `url`, as the user does.
    void clickProject(HomeProjectsViewController& screen, const QString& url)
    {
        CollectionView* strip = screen.projectsCollectionView;
        for (CollectionViewCell* cell : strip->visibleCells()) {
            auto* project = static_cast<ProjectCell*>(cell);
            if (project->entry && project->entry->fileURL == url) {
                // The slot rectangle is in the cell's coordinates and the cell's geometry in the
                // viewport's, so their sum is a viewport point: a cell at (130, 0) with its slot
                // centre at (60, 60) is clicked at (190, 60).
                const QPoint centre = project->geometry().topLeft() + project->slotRect().center();
                QWidget* target = strip->viewport()->childAt(centre);
                // A failed ASSERT or FAIL in this helper returns from the helper alone; the
                // calling test carries on with its own checks.
                ASSERT_NE(target, nullptr);
                QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(strip->viewport(), centre));
                return;
            }
        }
        FAIL() << "no square for " << url.toStdString();
    }

    bool homeIsUp() const { return home && Presenter::isPresented(home); }

    std::unique_ptr<platform::ui::PresentationRecorder> shown;
    QPointer<HomeProjectsViewController> home;
};

TEST_F(HomeEndToEndTest, ARecentProjectOpensInTheEditorButAPhotolessOneDoesNot)
{
    launch();
    const QString good = writePackage(PDLData(photo(300, 200, QColor(200, 30, 30), QColor(30, 30, 200))));
    const QString photoless = writePackage(PDLData());
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    // Cleared so that a name found later can only have been set by the clicks below.
    library.currentDocName.reset();
    const QSize editorPhoto = editor->imageView->image().size();
    // The final size check would prove nothing if the editor already held a 300 × 200 photo.
    ASSERT_NE(editorPhoto, QSize(300, 200));

    HomeProjectsViewController& screen = presentHome();
    ASSERT_EQ(screen.projectsCollectionView->numberOfItemsInSection(0), 2);

    // The photoless project goes first because the home has to stay up after it, which leaves the
    // same strip ready for the second click.
    clickProject(screen, photoless);
    clock().runAll();
    EXPECT_TRUE(homeIsUp());
    EXPECT_FALSE(library.currentDocName);
    EXPECT_EQ(editor->imageView->image().size(), editorPhoto);

    clickProject(screen, good);
    clock().runAll();
    EXPECT_FALSE(homeIsUp());
    // An ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(library.currentDocName);
    EXPECT_EQ(*library.currentDocName, QFileInfo(good).fileName());
    EXPECT_EQ(editor->imageView->image().size(), QSize(300, 200));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(HomeEndToEndTest, APhotoPickedFromTheLibraryBecomesTheEditorsPhoto)
{
    launch();
    const QString folder = platform::PhotoLibrary::shared().folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/harbour.png");
    ASSERT_TRUE(photo(96, 64).save(picture));

    HomeProjectsViewController& screen = presentHome();
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
    QTest::mouseClick(screen.photosButton2, Qt::LeftButton);
    auto* picker = qobject_cast<platform::ui::ImagePickerViewController*>(Presenter::presentedScreen(&screen));
    ASSERT_NE(picker, nullptr);
    // The pick is reported straight to the picker, so the test does not have to drive a file
    // dialog.
    picker->documentsPicked({picture});
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(96, 64));
    EXPECT_FALSE(homeIsUp());
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(HomeEndToEndTest, AStockPhotoChosenFromTheTemplatesBecomesTheEditorsPhoto)
{
    testing_support::LoopbackServer server;
    testing_support::LoopbackServer::Response picture;
    QBuffer buffer(&picture.body);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo(150, 100).save(&buffer, "PNG"));
    picture.contentType = "image/png";
    // Registered after the PNG has been written, because the buffer fills the body of this very
    // response.
    server.on(QStringLiteral("/raw/photo-7"), picture);
    launch();

    HomeProjectsViewController& screen = presentHome();
    QTest::mouseClick(screen.templatesButton, Qt::LeftButton);
    auto* picker = qobject_cast<UnsplashPhotoPicker*>(Presenter::presentedScreen(&screen));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(Presenter::style(picker), platform::ui::PresentationStyle::fullScreen);
    ASSERT_EQ(picker->photoPickerDelegate, &screen);

    UnsplashPhoto chosen;
    chosen.identifier = QStringLiteral("photo-7");
    chosen.urls[UnsplashPhoto::URLKind::raw] = QUrl(server.url(QStringLiteral("/raw/photo-7")));
    // The picker screen's answer to a chosen photo: the picker tells the home and closes.
    picker->didSelectPhotos({chosen});
    // The download takes real time while the home's queued work waits on the virtual clock, so
    // each poll runs the clock before it looks at the editor.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        clock().runPending();
        return editor->imageView->image().size() == QSize(150, 100);
    }));
    clock().runAll();
    EXPECT_FALSE(homeIsUp());
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

} // namespace
