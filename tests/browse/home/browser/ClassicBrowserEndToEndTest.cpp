// The classic projects browser in the running program: the editor with its
// root tab bar as the browser's owner, projects written by the real library
// into the test's Documents folder, and a project travelling from a click on
// its thumbnail through the project viewer into the editor, after which the
// browser and the tab bar close. The window button goes to the tab bar.
#include "editor/projects/ProjectFixture.h"

#include "ai/image/DemoImageView.h"
#include "app/QuennelViewController.h"
#include "browse/home/ProjectsViewController.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/CollectionViewLayout.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace project_test;

namespace {

class ClassicBrowserEndToEndTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // The screens must really show: the browser reads the library when it appears.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        idiom.emplace(platform::ui::DeviceIdiom::pad);
    }
    void TearDown() override
    {
        idiom.reset();
        ProjectTest::TearDown();
    }

    std::optional<platform::ui::ScopedIdiomOverride> idiom;
};

} // namespace

TEST_F(ClassicBrowserEndToEndTest, AClickedProjectOpensInTheEditorAndTheBrowserCloses)
{
    launch();
    // The editor brings up a tab bar of its own at launch; this test opens its own.
    for (const auto& record : recorder->presentations)
        if (record.screen)
            platform::ui::Presenter::dismiss(record.screen, false);
    clock().runAll();
    editor->resize(1600, 1300);
    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    clock().runAll();
    ASSERT_TRUE(tabBar);

    OEImageProperties properties;
    properties.prompt = QStringLiteral("lighthouse in the fog");
    PDLData older(photo(300, 200, Qt::gray, Qt::black));
    PDLData newer(photo(640, 480));
    newer.ipData = encoded(properties);
    const QString olderUrl = writePackage(older, QStringLiteral("older"));
    const QString url = writePackage(newer, properties.prompt);
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.currentDocName.reset();

    auto* browser = new ProjectsViewController;
    QPointer<ProjectsViewController> shown(browser);
    browser->delegate = tabBar;
    browser->kestruneDelegate = tabBar;
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(browser, tabBar, options);
    clock().runAll();
    ASSERT_TRUE(browser->isVisible());
    ASSERT_EQ(browser->collectionView->numberOfItemsInSection(0), 2);

    // The window button asks the tab bar, which takes the whole window.
    QTest::mouseClick(browser->expandWindowButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(tabBar->preferredContentSize(), kWholeWindowContentSize);
    EXPECT_TRUE(editor->isMaximized);

    // Whichever was written last is listed first: find the one to click.
    const int item = browser->objects[0]->fileURL == url ? 0 : 1;
    ASSERT_EQ(browser->objects[item]->fileURL, url);
    const auto frame = browser->collectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, item});
    ASSERT_TRUE(frame);
    QTest::mouseClick(browser->collectionView->viewport(), Qt::LeftButton, {},
                      frame->frame.translated(-browser->collectionView->contentOffset()).center().toPoint());
    clock().runAll();

    auto* viewer = qobject_cast<DemoImageView*>(platform::ui::Presenter::presentedScreen(browser));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->prompt, properties.prompt);
    EXPECT_EQ(viewer->image.size(), QSize(640, 480));

    // Edit: the project becomes the editor's, everything above the editor closes.
    QTest::mouseClick(viewer->editButton, Qt::LeftButton);
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString name = QFileInfo(url).fileName();
    EXPECT_EQ(library.currentDocName, name);
    EXPECT_EQ(SessionManager::shared().projectFilename, name);
    ASSERT_TRUE(core().image());
    EXPECT_EQ(core().image()->originalImage.size(), QSize(640, 480));
    EXPECT_EQ(currentProperties().prompt, properties.prompt);
    EXPECT_FALSE(shown && platform::ui::Presenter::isPresented(shown));
    EXPECT_FALSE(tabBar && platform::ui::Presenter::isPresented(tabBar));
    EXPECT_TRUE(QFileInfo::exists(olderUrl));
}
