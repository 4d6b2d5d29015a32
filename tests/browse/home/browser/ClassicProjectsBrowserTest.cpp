// The classic projects browser over a real library in a temporary folder:
// the grid's sizes, an empty library, edit mode with its marks and delete
// dialogs, the context menu (with the project's preview at its top, and none
// in edit mode), Copy Prompt and its HUD, the Project Options sheet, the
// import picker, deletions that survive a refresh, the window toggle's
// relayout, and observing the library only while on screen.
#include "ClassicBrowserFixture.h"
#include "SizeOwner.h"

#include "ai/image/DemoImageView.h"
#include "ai/image/KestruneDelegate.h"
#include "browse/home/ProjectCell.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "browse/home/ProjectPreviewViewController.h"
#include "browse/home/ProjectsViewControllerLayout.h"
#include "editor/panels/CellImageView.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/TypeIdentifiers.h"
#include "widgets/controls/RefreshControl.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidgetAction>

using namespace classic_browser_test;
using classic_test::SizeOwner;
using platform::ui::ActionSheet;
using platform::ui::DeviceIdiom;

namespace {

// Thumbnails travel as JPEG: a solid colour comes back close, not exact.
bool isGreen(const QColor& colour) { return colour.green() > 200 && colour.red() < 60 && colour.blue() < 60; }

// Adds the user's ways into the browser to the shared fixture: a right click on an item, the
// entries of the resulting menu, and edit mode reached through the options sheet.
class BrowserTest : public ClassicBrowserTest {
protected:
    // Three projects, newest first: a (prompt "ab"), b ("abc"), c (a longer one).
    void writeThree()
    {
        // The ages fix the order as a, b, c. The prompts of two and three characters lie on either
        // side of the Copy Prompt limit, and b is green because the thumbnail checks look for that
        // colour.
        a = writePackage(QStringLiteral("Vistaloom_A.vlm"), QStringLiteral("ab"), Qt::red, 1);
        b = writePackage(QStringLiteral("Vistaloom_B.vlm"), QStringLiteral("abc"), Qt::green, 2);
        c = writePackage(QStringLiteral("Vistaloom_C.vlm"), QStringLiteral("a quiet harbour at dawn"), Qt::blue, 3);
        relist();
    }

    // Sends the context menu event directly to the viewport, so the browser has handled it by the
    // time the menu is looked up. The lookup is by object name and would also find a menu left
    // from an earlier click, so a test expecting null must not have opened one before.
    QMenu* rightClick(int item)
    {
        const QPoint at = itemFrame(item).center().toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, browser->collectionView->viewport()->mapToGlobal(at));
        QApplication::sendEvent(browser->collectionView->viewport(), &event);
        return browser->findChild<QMenu*>(QStringLiteral("projectContextMenu"));
    }

    // Separators and the preview are skipped, leaving the entries a user reads, in their order.
    static QStringList entryTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->objectName() != QStringLiteral("previewAction"))
                titles << action->text();
        return titles;
    }

    // Gives null when no entry has the title. Tests that trigger the result at once depend on the
    // entry being present.
    static QAction* entry(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // Goes through the options sheet as a user would, and the mode is checked only after the clock
    // has run. A failed ASSERT here leaves this helper, not the calling test.
    void enterEditMode()
    {
        browser->onContextMenuIcon();
        ASSERT_FALSE(sheets->presented.isEmpty());
        ASSERT_TRUE(sheets->presented.last().sheet->triggerAction(QStringLiteral("Select Projects ...")));
        clock().runAll();
        ASSERT_TRUE(browser->editMode);
    }

    // Paths of the three packages on disk, empty until writeThree has run.
    QString a, b, c;
    // Stands in as the kestruneDelegate for the window button: it replies with `answer` and counts
    // `presses`. It is destroyed before the base fixture's members, which is fine because TearDown
    // has reset the browser by then.
    SizeOwner sizes;
};

} // namespace

TEST(ClassicProjectsGeometry, GridSidesForWidthAndIdiom)
{
    struct Row {
        const char* name;
        double width;
        bool tablet;
        int columns, side;
        double top;
    };
    // The gaps are 16 wide, one more than the columns: 5 x 16 = 80 for four columns and 3 x 16 =
    // 48 for two. At 1500 that gives (1500 - 80) / 4 = 355. Fractions are cut off, and a negative
    // result such as (40 - 80) / 4 = -10 becomes a side of 1.
    const Row rows[] = {
        {"tablet at the popup width", 1500, true, 4, 355, 100},
        {"tablet rounds down", 1000, true, 4, 230, 100},  // (1000 - 80) / 4
        {"phone", 400, false, 2, 176, 55},                // (400 - 48) / 2
        {"phone, odd remainder", 375, false, 2, 163, 55}, // 327 / 2 = 163.5
        {"narrower than the gaps", 40, true, 4, 1, 100},
        {"no width at all", 0, false, 2, 1, 55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const classic_projects::GridGeometry g = classic_projects::gridGeometry(row.width, row.tablet);
        EXPECT_EQ(g.columns, row.columns);
        EXPECT_EQ(g.side, row.side);
        // The margins are left, top, right, bottom; only the top one depends on the idiom.
        EXPECT_EQ(g.sectionInset, QMarginsF(16, row.top, 16, 20));
        EXPECT_EQ(g.lineSpacing, 16);
        EXPECT_EQ(g.interitemSpacing, 16);
    }
}

TEST(ClassicProjectsGeometry, TextsAndPackageNames)
{
    EXPECT_EQ(classic_projects::deleteDialogText(1).title, QStringLiteral("DELETE PROJECT"));
    EXPECT_TRUE(classic_projects::deleteDialogText(1).showsThumbnail);
    // The count goes into the text as it is, and the thumbnail is dropped because one picture
    // could not stand for twelve projects.
    const auto several = classic_projects::deleteDialogText(12);
    EXPECT_EQ(several.title, QStringLiteral("DELETE PROJECTS"));
    EXPECT_EQ(several.description, QStringLiteral("Do you want to delete 12 projects?\nThis can't be undone."));
    EXPECT_FALSE(several.showsThumbnail);

    EXPECT_EQ(classic_projects::dateLabel(QDateTime(QDate(2026, 3, 7), QTime(12, 0))), QStringLiteral("Mar 7, 2026"));
    // An invalid date gives an empty label instead of a made-up day.
    EXPECT_EQ(classic_projects::dateLabel(QDateTime()), QString());

    // Case does not matter, and only the last extension counts, so further dots in the name are
    // accepted.
    for (const char* path : {"/tmp/X.vlm", "/tmp/X.VLM", "/tmp/x.Vlm", "/tmp/a.b.vlm"})
        EXPECT_TRUE(classic_projects::isProjectPackagePath(QString::fromLatin1(path))) << path;
    // The near misses: a name without the dot, an extension that merely begins with vlm, one where
    // .vlm is not last, and an empty path.
    for (const char* path : {"/tmp/x.png", "/tmp/vlm", "/tmp/x.vlmx", "/tmp/x.vlm.png", ""})
        EXPECT_FALSE(classic_projects::isProjectPackagePath(QString::fromLatin1(path))) << path;
}

TEST_F(BrowserTest, TabletGridAtThePopupWidthHasFourColumnsOf355)
{
    // Six projects fill the four columns and start a second row. The age grows with k, so project
    // 0 is the newest and comes first.
    for (int k = 0; k < 6; ++k)
        writePackage(QStringLiteral("Vistaloom_%1.vlm").arg(k), QStringLiteral("p%1").arg(k), Qt::gray, k + 1);
    relist();
    showBrowser(1500, 1200);

    ASSERT_EQ(browser->collectionView->numberOfItemsInSection(0), 6);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QRectF frame = itemFrame(k);
        EXPECT_EQ(frame.size(), QSizeF(355, 355));
        EXPECT_EQ(frame.top(), 100);
        // The left edges are 16, 387, 758 and 1129. The last tile ends at 1484, which leaves the
        // right inset of 16 in a width of 1500.
        EXPECT_EQ(frame.left(), 16 + k * (355 + 16));
    }
    EXPECT_EQ(itemFrame(4).left(), 16);
    // The second row starts at 471: the top inset, one side and one line gap.
    EXPECT_EQ(itemFrame(4).top(), 100 + 355 + 16);

    // Each cell shows its row, newest first, with the date under it and the
    // thumbnail filling the item.
    auto* first = qobject_cast<ProjectCell*>(browser->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    // Compares pointers: the cell must hold the very row the browser lists, not an equal copy.
    EXPECT_EQ(first->entry, browser->objects[0]);
    EXPECT_EQ(first->entry->fileName(), QStringLiteral("Vistaloom_0.vlm"));
    // Project 0 has age 1, one hour before the fixed time. The expected text is made by dateLabel
    // from that instant, so no day is written out that a time zone could shift.
    EXPECT_EQ(first->titleLabel->text(),
              classic_projects::dateLabel(QDateTime::fromSecsSinceEpoch(1'800'000'000 - 3600)));
    EXPECT_EQ(first->thumbnailImageView->size(), QSize(355, 355));
    EXPECT_EQ(first->delegate, browser.get());
}

TEST_F(BrowserTest, PhoneGridHasTwoColumns)
{
    // Replaces the tablet override before the browser is built, so the grid is a phone grid from
    // its first layout.
    idiom.emplace(DeviceIdiom::phone);
    writeThree();
    showBrowser(400, 800);
    EXPECT_EQ(itemFrame(0).size(), QSizeF(176, 176));
    EXPECT_EQ(itemFrame(0).top(), 55);
    EXPECT_EQ(itemFrame(1).top(), itemFrame(0).top());
    // The first row ends at 55 + 176 = 231 and the third item starts after a further gap of 16, at
    // 247.
    EXPECT_GT(itemFrame(2).top(), itemFrame(0).bottom());
    EXPECT_EQ(itemFrame(2).left(), 16);

    // A window narrower than the gaps still lays out its items, one point square.
    browser->resize(30, 800);
    clock().runAll();
    // (30 - 48) / 2 is negative, so the side is held at 1 and the layout never receives a negative
    // size.
    EXPECT_EQ(itemFrame(0).size(), QSizeF(1, 1));
}

TEST_F(BrowserTest, EmptyLibraryShowsNoItemsAndKeepsRowsItHad)
{
    // Shown before any package exists, to check that an empty library gives an empty grid and not
    // a stray cell.
    showBrowser();
    EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(browser->collectionView->visibleCells().isEmpty());

    writeThree();
    browser->refreshDocuments();
    clock().runAll();
    ASSERT_EQ(browser->collectionView->numberOfItemsInSection(0), 3);

    // The library empties through another screen: the browser keeps its rows.
    library().objects.clear();
    browser->refreshDocuments();
    clock().runAll();
    // An empty list from the library is not taken over. The rows shown are therefore not proof
    // that the library still holds them.
    EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), 3);
}

TEST_F(BrowserTest, ObservesTheLibraryOnlyWhileOnScreen)
{
    const QString name = QString::fromLatin1(DocumentManager::updateNotification);
    auto& center = platform::NotificationCenter::shared();
    // Compared as a difference, since other observers of the same notification may already be
    // registered.
    const int before = center.observerCount(name);
    showBrowser();
    EXPECT_EQ(center.observerCount(name), before + 1);

    writeThree();  // each listed row is announced: the browser takes them
    EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), 3);

    browser->hide();
    EXPECT_EQ(center.observerCount(name), before);
    // Age 0 makes this the newest project. The library lists it, but the hidden browser has
    // stopped observing and stays at three rows.
    writePackage(QStringLiteral("Vistaloom_D.vlm"), QStringLiteral("dddd"), Qt::yellow, 0);
    relist();
    EXPECT_EQ(browser->objects.size(), 3);

    // Coming back to the application while hidden changes nothing either.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    clock().runAll();
    EXPECT_EQ(browser->objects.size(), 3);

    // Appearing does two things: it observes again and reads the library, which is how the project
    // missed while hidden comes in.
    browser->show();
    clock().runAll();
    EXPECT_EQ(browser->objects.size(), 4);
    EXPECT_EQ(center.observerCount(name), before + 1);

    // While on screen, the application becoming active reloads the rows.
    browser->objects.removeFirst();
    // One row was removed to make the browser stale. The signal is emitted by hand and the rows
    // are checked without running the clock, so this reload must happen within the signal itself.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(browser->objects.size(), 4);

    // Closing must end the observation just as hiding does, though the browser object itself lives
    // on in the fixture.
    browser->onClose();
    clock().runAll();
    EXPECT_EQ(center.observerCount(name), before);
}

TEST_F(BrowserTest, ClickInBrowseModeOpensTheViewerWithPhotoAndPrompt)
{
    writeThree();
    showBrowser();
    // Taken before the click and compared as a difference, so earlier feedback does not matter.
    const int haptics = browser->feedbackGenerator->selectionCount();
    clickItem(2);

    EXPECT_EQ(browser->feedbackGenerator->selectionCount(), haptics + 1);
    EXPECT_EQ(browser->selectedEntry, browser->objects[2]);
    ASSERT_EQ(presentations->presentations.size(), 1);
    const auto& shown = presentations->presentations.first();
    EXPECT_EQ(shown.className, QStringLiteral("DemoImageView"));
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    auto* viewer = qobject_cast<DemoImageView*>(shown.screen.data());
    ASSERT_TRUE(viewer);
    // The prompt comes from the package's image properties, and the size of 300 by 200 shows that
    // the viewer got the photo and not the 120 by 80 thumbnail.
    EXPECT_EQ(viewer->prompt, QStringLiteral("a quiet harbour at dawn"));
    EXPECT_EQ(viewer->image.size(), QSize(300, 200));
    EXPECT_EQ(viewer->entry, browser->objects[2]);
    // The viewer reports to the browser, which passes the request on. That is why the call below
    // ends up in the owner's log.
    EXPECT_EQ(viewer->projectDelegate, browser.get());

    // Again hands the prompt to the browser's owner.
    viewer->onAgain();
    clock().runAll();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("recreateImage:a quiet harbour at dawn")});

    // A video request closes what the browser presents, then goes to the owner.
    clickItem(1);
    ASSERT_EQ(presentations->presentations.size(), 2);
    // A guarded pointer, because closing the screen may delete it; it then becomes null instead of
    // dangling.
    QPointer<QWidget> second = presentations->presentations[1].screen;
    browser->createVideo(picture(Qt::red, 64, 48));
    clock().runAll();
    EXPECT_FALSE(platform::ui::Presenter::isPresented(second));
    EXPECT_EQ(owner.calls.last(), QStringLiteral("createVideo:64x48"));
}

TEST_F(BrowserTest, ProjectWithoutPhotoIsNotOpened)
{
    writePackage(QStringLiteral("Vistaloom_NoPhoto.vlm"), QStringLiteral("lost"), Qt::gray, 1, false);
    relist();
    showBrowser();
    // Remembered whatever it is, set or not, so the check below shows that a refused edit leaves
    // the current document alone.
    const std::optional<QString> current = library().currentDocName;
    clickItem(0);
    EXPECT_TRUE(presentations->presentations.isEmpty());

    // Calls the edit path directly, past the viewer that could not be opened: it has to refuse a
    // project without a photo by itself.
    browser->editProject(browser->objects[0]);
    clock().runAll();
    EXPECT_EQ(library().currentDocName, current);
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(BrowserTest, ContextMenuHasThePreviewOnTopAndItsFourEntries)
{
    writeThree();
    showBrowser();
    const int haptics = browser->feedbackGenerator->selectionCount();
    QMenu* menu = rightClick(1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(browser->feedbackGenerator->selectionCount(), haptics + 1);
    EXPECT_EQ(browser->selectedEntry, browser->objects[1]);

    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    auto* preview = qobject_cast<QWidgetAction*>(actions.first());
    ASSERT_TRUE(preview);
    auto* controller = qobject_cast<ProjectPreviewViewController*>(preview->defaultWidget());
    ASSERT_TRUE(controller);
    // Green is the colour of b, so the preview belongs to the clicked item. It is built from the
    // thumbnail, as its size of 120 by 80 shows.
    EXPECT_TRUE(isGreen(controller->imageView->image().pixelColor(0, 0)));
    EXPECT_EQ(controller->imageView->contentMode(), CellImageView::ContentMode::aspectFill);
    EXPECT_TRUE(controller->imageView->clipsToBounds());
    EXPECT_EQ(controller->preferredContentSize(), QSize(120, 80));

    EXPECT_EQ(entryTitles(menu), (QStringList{"Copy Prompt", "Open", "Duplicate", "Delete"}));
    // Delete stands alone in its own section.
    const int deleteAt = int(actions.indexOf(entry(menu, QStringLiteral("Delete"))));
    // A missing entry gives -1 and stops here. The check also protects the index deleteAt - 1 used
    // next.
    ASSERT_GT(deleteAt, 0);
    EXPECT_TRUE(actions[deleteAt - 1]->isSeparator());
    // Closed so that no popup stays open while the fixture is taken down.
    menu->close();
}

TEST_F(BrowserTest, ContextMenuDuplicatesAndRefillsAfterAFractionOfASecond)
{
    writeThree();
    showBrowser();
    QMenu* menu = rightClick(2);
    ASSERT_TRUE(menu);
    browser->hide();  // no notification refills it meanwhile
    entry(menu, QStringLiteral("Duplicate"))->trigger();
    // The copy is on disk as soon as the entry is triggered; packages are folders, so directories
    // are counted. The rows still number three until the delayed refill.
    EXPECT_EQ(QDir(documents).entryList({QStringLiteral("*.vlm")}, QDir::Dirs).size(), 4);
    EXPECT_EQ(browser->objects.size(), 3);
    // The refill waits 0.3 seconds: at 0.29 nothing has changed, and at 0.31 the fourth row is
    // there.
    clock().advance(0.29);
    EXPECT_EQ(browser->objects.size(), 3);
    clock().advance(0.02);
    EXPECT_EQ(browser->objects.size(), 4);
}

TEST_F(BrowserTest, CopyPromptNeedsMoreThanTwoCharactersAndShowsTheHudForOneAndAHalfSeconds)
{
    writeThree();
    showBrowser();
    auto& pasteboard = platform::ui::Pasteboard::general();
    // A known text on the pasteboard makes a copy that did not happen visible: it is still there
    // afterwards.
    pasteboard.setString(QStringLiteral("before"));

    // Two characters are not more than two, so neither the pasteboard nor the HUD is touched.
    browser->copyPrompt(browser->objects[0]);  // "ab"
    clock().runAll();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("before"));
    EXPECT_EQ(PDLProgressHUD::hudForView(browser.get()), nullptr);

    QMenu* menu = rightClick(1);  // "abc"
    ASSERT_TRUE(menu);
    entry(menu, QStringLiteral("Copy Prompt"))->trigger();
    // Runs what is due now without letting the HUD's time pass; the second turn picks up work
    // queued by the first. The HUD must still be there for the checks that follow.
    clock().runPending();
    clock().runPending();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("abc"));
    PDLProgressHUD* hud = PDLProgressHUD::hudForView(browser.get());
    ASSERT_TRUE(hud);
    EXPECT_EQ(browser->hud2.data(), hud);
    EXPECT_EQ(hud->label->text(), QStringLiteral("Prompt Copied!"));
    EXPECT_TRUE(hud->removeFromSuperViewOnHide);
    EXPECT_EQ(hud->mode(), HudMode::customView);

    // At 1.49 seconds the HUD is still up, and at 1.51 it has gone, which places its end at one
    // and a half.
    clock().advance(1.49);
    EXPECT_EQ(PDLProgressHUD::hudForView(browser.get()), hud);
    clock().advance(0.02);
    EXPECT_EQ(PDLProgressHUD::hudForView(browser.get()), nullptr);
}

TEST_F(BrowserTest, UnreadableImagePropertiesCopyNothing)
{
    writeThree();
    // The newest project's properties become bytes that are no property list.
    {
        PDLDocument document(a);
        ASSERT_TRUE(document.open());
        // Data and metadata are held by shared pointers taken before the close, so they outlive
        // the document that is shut before its package is written again.
        auto data = document.data();
        auto metadata = document.metadata();
        document.close();
        data->ipData = QByteArray("not a property list");
        PDLDocument rewrite(a);
        rewrite.setData(data);
        // The metadata goes back unchanged, so the thumbnail stays and only the image properties
        // are broken.
        rewrite.setMetadata(metadata);
        ASSERT_TRUE(rewrite.save(PDLDocument::SaveOperation::forOverwriting));
    }
    relist();
    showBrowser();
    // Rewriting gives the package a new modification time, so its place in the list is found by
    // path and not assumed to be first.
    int item = 0;
    while (item < browser->objects.size() && browser->objects[item]->fileURL != a)
        ++item;
    // The search stops at the end of the rows when nothing matches; this keeps that index from
    // being used below.
    ASSERT_LT(item, browser->objects.size());
    platform::ui::Pasteboard::general().setString(QStringLiteral("before"));
    browser->copyPrompt(browser->objects[item]);
    clock().runAll();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), QStringLiteral("before"));

    // The viewer still opens, with no prompt.
    clickItem(item);
    ASSERT_EQ(presentations->presentations.size(), 1);
    EXPECT_EQ(qobject_cast<DemoImageView*>(presentations->presentations[0].screen.data())->prompt, QString());
}

TEST_F(BrowserTest, ProjectOptionsSheetAndItsTabletOnlyRefresh)
{
    showBrowser();
    browser->onContextMenuIcon();
    ASSERT_EQ(sheets->presented.size(), 1);
    const auto& record = sheets->presented.first();
    EXPECT_EQ(record.title.value_or(QString()), QStringLiteral("Project Options"));
    EXPECT_EQ(record.style, ActionSheet::Style::actionSheet);
    EXPECT_EQ(record.actionTitles, (QStringList{"Select Projects ...", "Import Project", "Refresh", "Cancel"}));
    EXPECT_EQ(record.anchor.data(), static_cast<QWidget*>(browser->contextMenuIcon));
    record.sheet->triggerAction(QStringLiteral("Cancel"));
    clock().runAll();

    // The browser stays open while the idiom changes, so the sheet must choose its entries each
    // time it is presented. On a phone the Refresh entry is left out.
    idiom.emplace(DeviceIdiom::phone);
    browser->onContextMenuIcon();
    ASSERT_EQ(sheets->presented.size(), 2);
    EXPECT_EQ(sheets->presented[1].actionTitles, (QStringList{"Select Projects ...", "Import Project", "Cancel"}));
}

TEST_F(BrowserTest, EditModeMarksWithClicksAndOffersNoMenu)
{
    writeThree();
    showBrowser();
    enterEditMode();
    EXPECT_TRUE(browser->editPanel->isVisible());
    EXPECT_FALSE(browser->contextMenuIcon->isVisible());
    EXPECT_EQ(browser->titleLabel->text(), QStringLiteral("EDIT MODE"));
    EXPECT_EQ(browser->subTitleLabel->text(), QStringLiteral("Click projects to edit"));

    // Marks the first and the last, leaving one unmarked between them, to show that a click
    // touches its own row alone.
    clickItem(0);
    clickItem(2);
    // Other presentations may have been recorded on the way into edit mode, so the viewer is ruled
    // out by class name instead of expecting an empty list.
    for (const auto& record : presentations->presentations)
        EXPECT_NE(record.className, QStringLiteral("DemoImageView"));
    EXPECT_TRUE(browser->objects[0]->isSelected);
    EXPECT_FALSE(browser->objects[1]->isSelected);
    EXPECT_TRUE(browser->objects[2]->isSelected);
    auto* marked = qobject_cast<ProjectCell*>(browser->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(marked);
    // The border is how a mark is seen: 8 wide when marked and 0 once cleared.
    EXPECT_EQ(ViewHelpers::layer(marked)->borderWidth(), 8);

    // A second click unmarks.
    clickItem(2);
    EXPECT_FALSE(browser->objects[2]->isSelected);

    // A right click offers nothing.
    EXPECT_EQ(rightClick(0), nullptr);
    // Asks the browser directly as well, so the refusal does not rest on how the event was
    // delivered.
    EXPECT_EQ(browser->contextMenuForItem({0, 0}), nullptr);

    // Marks survive a reload; Cancel clears them and leaves the edit mode.
    browser->reloadCollection();
    EXPECT_TRUE(browser->objects[0]->isSelected);
    // Fetched again, since a reload may put a different cell at the same item. The new cell must
    // take its border from the row's mark.
    marked = qobject_cast<ProjectCell*>(browser->collectionView->cellForItemAtIndexPath({0, 0}));
    EXPECT_EQ(ViewHelpers::layer(marked)->borderWidth(), 8);
    QTest::mouseClick(browser->editCancelButton, Qt::LeftButton);
    EXPECT_FALSE(browser->editMode);
    EXPECT_FALSE(browser->objects[0]->isSelected);
    EXPECT_EQ(ViewHelpers::layer(marked)->borderWidth(), 0);
    EXPECT_FALSE(browser->editPanel->isVisible());
    EXPECT_TRUE(browser->contextMenuIcon->isVisible());
    EXPECT_EQ(browser->titleLabel->text(), QStringLiteral("PROJECTS"));
    EXPECT_FALSE(browser->collectionView->allowsMultipleSelection());
    // The menu is back once edit mode ends, so the earlier null came from the mode and not from
    // the click.
    EXPECT_NE(rightClick(0), nullptr);
}

TEST_F(BrowserTest, DeleteDialogsForOneAndForSeveralMarkedProjects)
{
    writeThree();
    showBrowser();
    enterEditMode();

    browser->onEditDelete();  // nothing marked: no dialog
    EXPECT_TRUE(alerts().isEmpty());

    clickItem(1);
    QTest::mouseClick(browser->editDeleteButton, Qt::LeftButton);
    ASSERT_EQ(alerts().size(), 1);
    QuellAlertController* one = alerts().first();
    EXPECT_EQ(one->alertTitle->text(), QStringLiteral("DELETE PROJECT"));
    EXPECT_EQ(one->alertDescription->text(), QStringLiteral("Do you want to delete this project?\nThis can't be undone."));
    EXPECT_FALSE(one->alertImage->pixmap().isNull());
    // b is the green project, so the picture in the dialog is that of the marked row. It went
    // through JPEG, hence the tolerant colour check.
    EXPECT_TRUE(isGreen(one->alertImage->pixmap().toImage().pixelColor(0, 0)));
    EXPECT_TRUE(one->dismissWithBackgroudTouch);
    EXPECT_EQ(actionTitles(one), (QStringList{"Delete", "Cancel"}));
    tapAction(one, QStringLiteral("Cancel"));
    clock().runAll();
    // Cancel closes only the dialog. The mode and the mark remain, so the next click adds a second
    // project and the dialog below speaks of two.
    EXPECT_TRUE(browser->editMode);
    EXPECT_TRUE(browser->objects[1]->isSelected);

    clickItem(2);
    browser->onEditDelete();
    // Still one alert: the cancelled dialog is no longer counted.
    ASSERT_EQ(alerts().size(), 1);
    QuellAlertController* two = alerts().first();
    EXPECT_EQ(two->alertTitle->text(), QStringLiteral("DELETE PROJECTS"));
    EXPECT_EQ(two->alertDescription->text(),
              QStringLiteral("Do you want to delete 2 projects?\nThis can't be undone."));
    EXPECT_TRUE(two->alertImage->pixmap().isNull());

    // The rows go and edit mode ends at once, before the clock runs. The packages are checked only
    // after the queued work is done, and the rows once more to see that nothing brought them back.
    tapAction(two, QStringLiteral("Delete"));
    EXPECT_FALSE(browser->editMode);
    EXPECT_EQ(shownFileNames(), QStringList{QStringLiteral("Vistaloom_A.vlm")});
    clock().runAll();
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(shownFileNames(), QStringList{QStringLiteral("Vistaloom_A.vlm")});
}

TEST_F(BrowserTest, ADeletionSurvivesAPullToRefreshStartedMeanwhile)
{
    writeThree();
    showBrowser();
    QMenu* menu = rightClick(1);
    ASSERT_TRUE(menu);
    entry(menu, QStringLiteral("Delete"))->trigger();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->alertTitle->text(), QStringLiteral("DELETE PROJECT"));
    tapAction(alerts().first(), QStringLiteral("Delete"));
    // The row has gone before the clock has run. The refresh started below must not list the
    // project again while its deletion is under way.
    EXPECT_EQ(shownFileNames(), (QStringList{"Vistaloom_A.vlm", "Vistaloom_C.vlm"}));

    // F5 on the grid (a pull past the top) before anything else has run.
    browser->activateWindow();
    browser->collectionView->setFocus();
    // The generation proves that the key press really started one refresh; without that, the
    // checks below could pass with no overlap at all.
    const quint64 refreshes = library().refreshGeneration();
    QTest::keyClick(browser->collectionView, Qt::Key_F5);
    EXPECT_EQ(library().refreshGeneration(), refreshes + 1);
    clock().runAll();
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(shownFileNames(), (QStringList{"Vistaloom_A.vlm", "Vistaloom_C.vlm"}));
    // The control must stop spinning although a deletion crossed its refresh.
    EXPECT_FALSE(browser->refreshControl->isRefreshing());

    // The refresh started first and the deletion while it lists the folder.
    browser->startRefresh();
    // Item 0 is project a, since b has already been deleted; only c may be left in the end.
    menu = rightClick(0);
    ASSERT_TRUE(menu);
    entry(menu, QStringLiteral("Delete"))->trigger();
    tapAction(alerts().first(), QStringLiteral("Delete"));
    clock().runAll();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(shownFileNames(), QStringList{QStringLiteral("Vistaloom_C.vlm")});
}

TEST_F(BrowserTest, OptionsAlertOfACellOffersDuplicateDeleteAndCancel)
{
    writeThree();
    showBrowser();
    browser->onProjectOptions(browser->objects[0]);
    EXPECT_EQ(browser->selectedEntry, browser->objects[0]);
    ASSERT_EQ(alerts().size(), 1);
    QuellAlertController* options = alerts().first();
    EXPECT_EQ(options->alertTitle->text(), QString());
    EXPECT_EQ(options->alertDescription->text(),
              classic_projects::dateLabel(QDateTime::fromSecsSinceEpoch(1'800'000'000 - 3600)));
    EXPECT_EQ(actionTitles(options), (QStringList{"Duplicate", "Delete", "Cancel"}));
    // The arranged views hold more than buttons, so the cast picks out the actions; each must
    // carry an image.
    for (QWidget* item : options->arrangedSubviews()) {
        if (auto* action = qobject_cast<AlertActionBase*>(item)) {
            EXPECT_FALSE(action->image().isNull()) << action->text().toStdString();
        }
    }

    // Delete asks again on the next turn of the main queue.
    tapAction(options, QStringLiteral("Delete"));
    clock().runAll();
    // One alert means the options have closed and only the confirmation is left, so nothing is
    // deleted without the second answer.
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->alertTitle->text(), QStringLiteral("DELETE PROJECT"));
}

TEST_F(BrowserTest, ImportPickerOffersTheListedTypesAndAcceptsVlmInAnyCase)
{
    showBrowser();
    // Outside the Documents folder, so the library cannot come across the package by itself and a
    // new row must come from the import.
    const QString outside = QDir(services().folders().caches()).filePath(QStringLiteral("incoming"));
    QDir().mkpath(outside);
    const QString upper = writePackage(QStringLiteral("Shared.VLM"), QStringLiteral("sent by a friend"), Qt::cyan, 5,
                                       true, outside);
    // Queued before the picker is opened, which then finds its answer waiting.
    picker->enqueueAnswer(upper);

    browser->onContextMenuIcon();
    browser->hide();  // only the delayed refill may bring the new row
    ASSERT_TRUE(sheets->presented.last().sheet->triggerAction(QStringLiteral("Import Project")));
    // Two turns bring up the picker and its answer without using up the delay that is measured
    // next.
    clock().runPending();
    clock().runPending();
    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].typeIdentifiers,
              (QStringList{"public.image", "png", "jpg", "jpeg", "tiff", "tif", "bmp", "vlm",
                           QString::fromLatin1(platform::ui::kProjectPackageType), "public.png", "public.jpeg"}));
    // The refill comes 0.7 seconds after the pick: no row at 0.69, one at 0.71.
    clock().advance(0.69);
    EXPECT_TRUE(browser->objects.isEmpty());
    clock().advance(0.02);
    ASSERT_EQ(browser->objects.size(), 1);
    // The row points to a copy under Documents and not to the picked package, so later edits or
    // deletions do not reach the original.
    EXPECT_NE(browser->objects[0]->fileURL, upper);
    EXPECT_TRUE(browser->objects[0]->fileURL.startsWith(documents));
    EXPECT_TRUE(QFileInfo::exists(upper));  // the picked package stays where it was
    // The options sheet is still the only one, so no failure alert was raised for the upper-case
    // extension.
    EXPECT_EQ(sheets->presented.size(), 1);
}

TEST_F(BrowserTest, ImportRefusesAFileThatIsNoPackage)
{
    showBrowser();
    const QString png = QDir(services().folders().caches()).filePath(QStringLiteral("photo.png"));
    // A real, readable image, so the refusal is about the file's type and not about a file that
    // cannot be found.
    ASSERT_TRUE(picture(Qt::red).save(png));
    // Hands the path straight to the handler, which has to check it itself and not count on the
    // picker's type list.
    browser->handlePickedProjectFile(png);
    clock().runAll();
    ASSERT_EQ(sheets->presented.size(), 1);
    EXPECT_EQ(sheets->presented[0].title.value_or(QString()), QStringLiteral("Project Import Failed!"));
    EXPECT_EQ(sheets->presented[0].message.value_or(QString()),
              QStringLiteral("Incorrect file type. Project file must be *.vlm"));
    EXPECT_EQ(sheets->presented[0].style, ActionSheet::Style::alert);
    EXPECT_EQ(sheets->presented[0].actionTitles, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(library().objects.isEmpty());
    // The entries "." and ".." count as directories and are filtered out; otherwise the folder
    // would never look empty.
    EXPECT_TRUE(QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BrowserTest, WindowButtonRelayoutsAfterAThirdOfASecondOnlyWithAnOwner)
{
    writeThree();
    showBrowser(1500, 1200);
    EXPECT_TRUE(browser->expandWindowButton->isVisible());
    browser->hide();  // no notification reloads the grid meanwhile
    ASSERT_EQ(browser->collectionView->numberOfItemsInSection(0), 3);
    // A row the grid has not been reloaded for yet.
    browser->objects.removeLast();

    // Without an owner the button does nothing.
    browser->onExpandWindow();
    clock().runAll();
    EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), 3);

    struct Row {
        const char* name;
        QSize answer;
    };
    const Row rows[] = {{"maximised", {1900, 1300}}, {"popup size", {1500, 1200}}};
    browser->kestruneDelegate = &sizes;
    int presses = 0;
    // The grid starts with 3 items against 2 rows and reloads to 2; one more row is then dropped,
    // and the second pass goes from 2 to 1. Both sizes the owner can answer lead to the same
    // reload.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sizes.answer = row.answer;
        const int shown = browser->collectionView->numberOfItemsInSection(0);
        // Grid and rows must differ before the press, or a reload could not be told from no
        // reload.
        ASSERT_NE(shown, browser->objects.size());
        browser->onExpandWindow();
        EXPECT_EQ(sizes.presses, ++presses);
        // The delay is 0.3 seconds: the count is unchanged at 0.29 and matches the rows at 0.31.
        clock().advance(0.29);
        EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), shown);
        clock().advance(0.02);
        EXPECT_EQ(browser->collectionView->numberOfItemsInSection(0), browser->objects.size());
        browser->objects.removeLast();
    }
}

TEST_F(BrowserTest, ResizedWindowGivesVisibleThumbnailsTheNewSide)
{
    writeThree();
    showBrowser(1500, 1200);
    auto* cell = qobject_cast<ProjectCell*>(browser->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->thumbnailImageView->size(), QSize(355, 355));
    browser->resize(1000, 900);
    clock().runAll();
    // The cell is looked up again because the new layout may have replaced it.
    cell = qobject_cast<ProjectCell*>(browser->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // (1000 - 80) / 4 = 230. The thumbnail has a size of its own, so it is checked next to the
    // frame: it could otherwise keep 355 inside a smaller item.
    EXPECT_EQ(itemFrame(0).size(), QSizeF(230, 230));
    EXPECT_EQ(cell->thumbnailImageView->size(), QSize(230, 230));
}
