// Importing and pasting from the element library presented as a sheet by the
// running editor: the menu on the import button, the scripted file picker,
// the pasteboard, the help card and the image-picker answers.
#include "canvas/element/ElementView.h"
#include "editor/drop/DropFixture.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEElementProperties.h"
#include "platform/ui/ActionSheet.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include <QLabel>
#include <QToolButton>

using drop_test::DropFixture;
using platform::ui::ActionSheet;

namespace {

// Notes the animation flag of each dismissal in order and closes nothing, so a test can read how
// the library answered the picker.
struct FakePicker : ImagePickerController {
    QList<bool> dismissals;
    void dismiss(bool animated) override { dismissals.append(animated); }
};

class ElementImportTest : public DropFixture {
protected:
    void SetUp() override
    {
        DropFixture::SetUp();
        // Held in an optional so that it can begin after the base set-up and end before the base
        // tear-down, rather than with the fixture object.
        idiom.emplace(platform::ui::DeviceIdiom::phone);
    }
    void TearDown() override
    {
        idiom.reset();
        DropFixture::TearDown();
    }

    // The library the editor presents as a sheet.
    ElementsViewController* openLibrary()
    {
        editor->onShowElements();
        if (recorder->presentations.isEmpty())
            return nullptr;
        // The cast gives null when the last screen presented is not the library, and so does an
        // empty record above; the tests assert on the result before using it.
        auto* library = qobject_cast<ElementsViewController*>(recorder->presentations.last().screen.data());
        clock().runAll();
        return library;
    }
    // Judged by class name from the recorded dismissals, so the pointer is compared with null but
    // not followed, and may belong to a screen already gone. A test that opens the library again
    // must clear the record first, or the earlier closing would count against the new one.
    bool libraryOpen(ElementsViewController* library) const
    {
        for (const auto& dismissal : recorder->dismissals)
            if (dismissal.className == QStringLiteral("ElementsViewController"))
                return false;
        return library != nullptr;
    }
    ActionSheet* openMenu(ElementsViewController* library)
    {
        // With the record cleared first, a size of 1 means this click presented exactly one sheet;
        // none or two gives null.
        sheets.presented.clear();
        library->importButton->click();
        return sheets.presented.size() == 1 ? sheets.presented.first().sheet.data() : nullptr;
    }
    // Filters the canvas elements by their sky flag, so together with the total it tells a sky
    // from a plain layer.
    QList<ElementView*> skies() const
    {
        QList<ElementView*> found;
        for (ElementView* element : elements())
            if (element->ep->skyLayer)
                found << element;
        return found;
    }

    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    platform::ui::ActionSheetRecorder sheets;
};

TEST_F(ElementImportTest, theMenuImportsAPictureAsALayerOrASkyAndClosesTheLibrary)
{
    const QString png = writeFile("own.png", drop_test::encoded(drop_test::picture(300, 200, Qt::red), "PNG"));
    struct Row {
        const char* action;
        bool sky;
    };
    for (const Row& row : {Row{"Import Layer", false}, Row{"Import Sky", true}}) {
        SCOPED_TRACE(row.action);
        // Both rows use the same editor, so the element of the first is removed and the dismissals
        // are cleared to let the counts start afresh.
        editor->removeAllElements();
        recorder->dismissals.clear();
        ElementsViewController* library = openLibrary();
        ASSERT_NE(library, nullptr);
        ActionSheet* menu = openMenu(library);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(sheets.presented.first().actionTitles,
                  (QStringList{"Import Sky", "Import Layer", "Paste Sky from Clipboard", "Paste Layer from Clipboard",
                               "Cancel"}));
        EXPECT_EQ(menu->message(), QStringLiteral("Skies should be isolated with horizon on bottom.\nLayers should be square."));
        // The picker keeps its requests across the rows, so the check is for one more than before
        // rather than for a fixed number.
        const int asked = picker->requests().size();
        ASSERT_TRUE(menu->triggerAction(QString::fromLatin1(row.action)));
        // The file request comes from queued work after the menu action, so the queue must run
        // before the request can be found.
        clock().runPending();
        ASSERT_EQ(picker->requests().size(), asked + 1);
        EXPECT_EQ(picker->requests().last().typeIdentifiers,
                  (QStringList{"public.image", "png", "tiff", "tif", "public.png"}));
        ASSERT_TRUE(picker->respond(png));
        clock().runAll();
        EXPECT_EQ(elements().size(), 1);
        // One element in total with one sky means a sky was imported; one element with none means
        // a layer.
        EXPECT_EQ(skies().size(), row.sky ? 1 : 0);
        EXPECT_FALSE(libraryOpen(library));
    }
}

TEST_F(ElementImportTest, aMissingBrokenOrOversizedFileLeavesTheLibraryOpen)
{
    // Three ways to fail: bytes that are no picture, a bitmap too large to accept, and a path
    // where nothing was written.
    const QString broken = writeFile("broken.png", QByteArray("not a picture"));
    const QString huge = writeFile("huge.bmp", drop_test::oversizedBmp());
    const QString missing = env.root() + QStringLiteral("/nothing.png");
    for (const QString& path : {broken, huge, missing}) {
        SCOPED_TRACE(path.toStdString());
        recorder->dismissals.clear();
        ElementsViewController* library = openLibrary();
        ASSERT_NE(library, nullptr);
        ActionSheet* menu = openMenu(library);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->triggerAction(QStringLiteral("Import Layer")));
        clock().runPending();
        // The picker takes the answer even for the missing file, so the failure arises in the
        // import and not in the picker.
        ASSERT_TRUE(picker->respond(path));
        clock().runAll();
        EXPECT_TRUE(elements().isEmpty());
        EXPECT_TRUE(libraryOpen(library));
        // The failed import leaves the library up, so it is closed by hand before the next round.
        // That closing is recorded too, and is cleared at the top of the loop.
        library->onClose();
        clock().runAll();
    }
}

TEST_F(ElementImportTest, pastingTakesThePasteboardPictureOnly)
{
    platform::ui::Pasteboard& board = platform::ui::Pasteboard::general();
    // The general pasteboard is shared, so a picture left by another test is cleared before the
    // empty case is tried.
    board.clear();
    ElementsViewController* library = openLibrary();
    ASSERT_NE(library, nullptr);
    library->pasteLayerFromClipboard();
    clock().runAll();
    EXPECT_TRUE(elements().isEmpty());
    EXPECT_TRUE(libraryOpen(library));

    board.setImage(drop_test::picture(120, 80, Qt::cyan));
    // The same library is used again after the paste that found nothing, which shows that such a
    // paste leaves it working.
    ActionSheet* menu = openMenu(library);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->triggerAction(QStringLiteral("Paste Sky from Clipboard")));
    clock().runAll();
    EXPECT_EQ(skies().size(), 1);
    EXPECT_FALSE(libraryOpen(library));
}

TEST_F(ElementImportTest, theHelpCardClosesOnABackgroundTapAndPickerAnswersFollowTheTarget)
{
    ElementsViewController* library = openLibrary();
    ASSERT_NE(library, nullptr);
    library->helpButton->click();
    auto cards = live<QuellAlertController>();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->alertTitle->text(), QStringLiteral("How to import your own sky or layer"));
    EXPECT_FALSE(cards.first()->alertImage->pixmap().isNull());
    cards.first()->dismissAlertControllerFromBackgroundTap();
    // The card is looked for again after the clock is drained, so a delayed removal has finished
    // by then.
    clock().runAll();
    EXPECT_TRUE(live<QuellAlertController>().isEmpty());

    FakePicker fake;
    // An answer without a picture does nothing: no element is added and the picker is not even
    // dismissed.
    library->imagePickerController(fake, {});
    EXPECT_TRUE(fake.dismissals.isEmpty());
    EXPECT_TRUE(elements().isEmpty());
    library->imagePickerControllerDidCancel(fake);
    // Cancelling dismisses without animation and a delivered picture with it, so the list grows
    // from {false} to {false, true}.
    EXPECT_EQ(fake.dismissals, QList<bool>{false});
    library->imagePickerController(
        fake, {{ImagePickerController::originalImageKey, QVariant::fromValue(drop_test::picture(50, 50, Qt::blue))}});
    clock().runAll();
    // No import action was chosen in this test, and the delivered picture arrives as a sky.
    EXPECT_EQ(skies().size(), 1);
    EXPECT_EQ(fake.dismissals, (QList<bool>{false, true}));
    EXPECT_FALSE(libraryOpen(library));
}

} // namespace
