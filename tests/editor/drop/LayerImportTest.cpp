// A picture of the user's own as a layer, on the running editor: the import
// menu from the scene toolbar's import button, a file through the document
// picker, the picture on the pasteboard, the help card, and the answers the
// editor gives an image picker. Pictures too large to decode add nothing and
// are logged.
#include "DropFixture.h"

#include "canvas/operations/ElementPlacement.h"
#include "editor/ImagePickerControllerDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include <QLabel>
#include <QPixmap>

using namespace drop_test;
using platform::ui::ActionSheet;

namespace {

// A picker that only records how it was told to go away.
class RecordingPicker : public ImagePickerController {
public:
    // The flag is recorded instead of acted on, so a test sees both how many times the picker was
    // told to go and whether that was animated.
    void dismiss(bool animated) override { dismissals.append(animated); }
    // One entry per dismiss call, in call order. An empty list therefore means the picker was left
    // on screen.
    QList<bool> dismissals;
};

class LayerImportTest : public DropFixture {
protected:
    // Opens the import menu with the scene toolbar's import button.
    ActionSheet* openMenu()
    {
        // Clearing first makes the count below speak for this click alone; the table tests open
        // the menu once per row.
        sheets.presented.clear();
        editor->sceneImportIcon->click();
        // No sheet and more than one sheet both give null, so callers assert on the result before
        // they use it.
        if (sheets.presented.size() != 1)
            return nullptr;
        return sheets.presented.first().sheet;
    }

    // Picks out elements by their import ID and skips those without a state. Tests compare this
    // count with that of elements() as well, so a stray element of another kind is noticed too.
    QList<ElementView*> imported() const
    {
        QList<ElementView*> found;
        for (ElementView* element : elements())
            if (element->elementState && element->elementState->elementID == element_placement::IMPORT_ELEMENT_ID)
                found << element;
        return found;
    }

    platform::ui::ActionSheetRecorder sheets;
};

} // namespace

TEST_F(LayerImportTest, TheImportButtonOpensTheMenuAndCancelChangesNothing)
{
    ActionSheet* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // This refers into the recorder's list, which openMenu() clears, so the menu must not be
    // opened again while the record is in use.
    const platform::ui::ActionSheetRecord& record = sheets.presented.first();
    EXPECT_EQ(record.style, ActionSheet::Style::alert);
    EXPECT_EQ(record.form, ActionSheet::Form::alert);
    EXPECT_EQ(record.title.value_or(QStringLiteral("<none>")), QString());
    EXPECT_EQ(record.message, QStringLiteral("Layers should be square."));
    EXPECT_EQ(record.actionTitles,
              (QStringList{"Import Layer", "Paste Layer from Clipboard", "Cancel"}));
    EXPECT_EQ(record.actionStyles, (QList<ActionSheet::ActionStyle>{ActionSheet::ActionStyle::defaultStyle,
                                                                    ActionSheet::ActionStyle::defaultStyle,
                                                                    ActionSheet::ActionStyle::cancel}));
    EXPECT_EQ(record.presenter, editor.get());

    // With a picture ready to paste, a Cancel that ran the paste action by mistake would add an
    // element and be caught below.
    platform::ui::Pasteboard::general().setImage(picture(20, 20, Qt::red));
    const MainViewState state = editor->viewState;
    ASSERT_TRUE(menu->triggerAction(QStringLiteral("Cancel")));
    // Work put off by the action runs before the checks; otherwise a late import could slip past
    // them.
    clock().runAll();
    EXPECT_TRUE(elements().isEmpty());
    EXPECT_TRUE(picker->requests().isEmpty());
    EXPECT_EQ(editor->viewState, state);
}

TEST_F(LayerImportTest, ImportLayerPicksAFileOfTheFiveTypes)
{
    const QString png = writeFile(QStringLiteral("kite.png"), encoded(picture(300, 200, Qt::magenta), "PNG"));
    // The name says PNG but the bytes do not, so this file is found and read, then fails to
    // decode.
    const QString broken = writeFile(QStringLiteral("broken.png"), QByteArray("no picture here"));
    const QString huge = writeFile(QStringLiteral("huge.bmp"), oversizedBmp());

    struct Row {
        const char* name;
        QString path;
        int layers;
        const char* logLine; // null: nothing logged
    };
    // A missing file and an undecodable one differ: both add no layer, but the missing one is
    // passed over without a log line.
    const Row rows[] = {
        {"a PNG file", png, 1, nullptr},
        {"no file behind the URL", env.root() + QStringLiteral("/gone.png"), 0, nullptr},
        {"a file that is no picture", broken, 0, "ERROR importing layer "},
        {"an oversized picture", huge, 0, "ERROR importing layer "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->removeAllElements();
        // Starting in adjustMode means that elementsMode, expected after a successful import, has
        // to come from the import itself.
        editor->setViewState(MainViewState::adjustMode);
        // An error logged for an earlier row must not count for this one.
        loggedLines().clear();
        // The picker keeps its requests from row to row, so each row checks for exactly one more
        // than before. If the list starts empty, the fourth row finds 3 and expects 4.
        const int asked = picker->requests().size();

        ActionSheet* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->triggerAction(QStringLiteral("Import Layer")));
        // The file request is looked for after pending work has run, not straight after the menu
        // action.
        clock().runPending();
        ASSERT_EQ(picker->requests().size(), asked + 1);
        // List equality covers the order of the identifiers as well as their presence.
        EXPECT_EQ(picker->requests().last().typeIdentifiers,
                  (QStringList{"public.image", "png", "tiff", "tif", "public.png"}));
        ASSERT_TRUE(picker->respond(row.path));
        clock().runPending();

        EXPECT_EQ(imported().size(), row.layers);
        EXPECT_EQ(elements().size(), row.layers);
        if (row.layers) {
            EXPECT_EQ(editor->viewState, MainViewState::elementsMode);
            // The menu imports a layer, so the new element must not be flagged as a sky.
            EXPECT_EQ(imported().first()->ep->skyLayer, false);
        }
        // The prefix ends in a space and the path is joined to it, so the log has to name the file
        // that failed. Rows without a line check the bare prefix and thus rule out an error for
        // whatever path.
        if (row.logLine)
            EXPECT_TRUE(logged(QString::fromLatin1(row.logLine) + row.path));
        else
            EXPECT_FALSE(logged(QStringLiteral("ERROR importing layer")));
    }
}

TEST_F(LayerImportTest, PasteLayerTakesOnlyAPictureWithinTheLimits)
{
    struct Row {
        const char* name;
        // Puts the row's content on the general pasteboard before the menu opens.
        std::function<void(platform::ui::Pasteboard&)> fill;
        int layers;
        bool refusalLogged;
    };
    const Row rows[] = {
        {"an empty pasteboard", [](platform::ui::Pasteboard& board) { board.clear(); }, 0, false},
        {"text only", [](platform::ui::Pasteboard& board) { board.setString(QStringLiteral("a kite")); }, 0, false},
        {"a picture", [](platform::ui::Pasteboard& board) { board.setImage(picture(120, 80, Qt::cyan)); }, 1, false},
        {"JPEG bytes",
         [](platform::ui::Pasteboard& board) {
             // Encoded bytes under a type name, unlike the ready image of the row above: the paste
             // has to decode them itself.
             board.setData(encoded(picture(50, 50, Qt::green), "JPEG"), QStringLiteral("public.jpeg"));
         },
         1, false},
        {"an oversized picture",
         [](platform::ui::Pasteboard& board) { board.setData(oversizedBmp(), QStringLiteral("image/bmp")); }, 0,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->removeAllElements();
        loggedLines().clear();
        row.fill(platform::ui::Pasteboard::general());

        ActionSheet* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->triggerAction(QStringLiteral("Paste Layer from Clipboard")));
        clock().runPending();
        EXPECT_EQ(imported().size(), row.layers);
        EXPECT_EQ(elements().size(), row.layers);
        // Comparing the two flags checks both directions: an oversized picture must be logged,
        // while an empty or text pasteboard must add nothing without a refusal in the log.
        EXPECT_EQ(logged(QStringLiteral("Cannot paste the picture")), row.refusalLogged);
    }
}

TEST_F(LayerImportTest, ThePasteCommandRefusesAnOversizedPictureToo)
{
    platform::ui::Pasteboard::general().setData(oversizedBmp(), QStringLiteral("image/bmp"));
    // Goes through the edit command instead of the import menu, and expects the same log text from
    // it.
    editor->onEditPaste();
    clock().runAll();
    // The refusal stays in the log; no alert may interrupt the user.
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(logged(QStringLiteral("Cannot paste the picture")));
}

TEST_F(LayerImportTest, TheHelpCardShowsThePictureAndClosesOnABackgroundTap)
{
    editor->onImportHelp();
    auto cards = live<QuellAlertController>();
    ASSERT_EQ(cards.size(), 1);
    QuellAlertController* card = cards.first();
    EXPECT_EQ(card->alertTitle->text(), QStringLiteral("How to import your own sky or layer"));
    EXPECT_EQ(card->alertDescription->text(),
              QStringLiteral("Skies should be isolated with horizon on bottom.\nLayers should be square."));
    EXPECT_TRUE(card->dismissWithBackgroudTouch);
    EXPECT_EQ(actionTitles(card), QStringList{"OK"});
    // The generated picture: two panels in an 800 × 300 picture.
    const QPixmap shown = card->alertImage->pixmap();
    EXPECT_EQ(shown.size(), QSize(800, 300));
    // The picture sits in the card's header, which would hide it at zero height.
    EXPECT_GT(card->headerViewHeightConstraint, 0);

    card->dismissAlertControllerFromBackgroundTap();
    // The card may close over time, so the clock runs out before the test looks for cards still
    // alive.
    clock().runAll();
    EXPECT_TRUE(live<QuellAlertController>().isEmpty());
}

TEST_F(LayerImportTest, ImagePickerAnswersAddASkyOrALayer)
{
    // The value on a fresh editor, checked here because the loop overwrites it for each row.
    EXPECT_TRUE(editor->importLayerSky);
    struct Row {
        const char* name;
        bool asSky;
        bool withPicture;
        bool cancel;
        int skies;
        int layers;
        QList<bool> dismissals;
        // The state expected afterwards; nullopt means the editor stays in adjustMode.
        std::optional<MainViewState> state;
    };
    // The last two rows add nothing but treat the picker differently: an answer without a picture
    // leaves it undismissed, and a cancel dismisses it without animation.
    const Row rows[] = {
        {"a picture, as a sky", true, true, false, 1, 0, {true}, MainViewState::skyMode},
        {"a picture, as a layer", false, true, false, 0, 1, {true}, MainViewState::elementsMode},
        {"no picture in the answer", true, false, false, 0, 0, {}, std::nullopt},
        {"a cancel", true, true, true, 0, 0, {false}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->removeAllElements();
        editor->setViewState(MainViewState::adjustMode);
        editor->importLayerSky = row.asSky;
        // Set by hand so that the check at the end of the row proves that every way out, cancel
        // included, resets it.
        editor->importLayerInProgress = true;
        // A new picker per row, so its dismissals start empty.
        RecordingPicker imagePicker;

        if (row.cancel) {
            editor->imagePickerControllerDidCancel(imagePicker);
        } else {
            QVariantMap info{{QStringLiteral("mediaType"), QStringLiteral("public.image")}};
            // Without this key the answer still has its media type, which is the case of a picker
            // that returns no picture.
            if (row.withPicture)
                info.insert(ImagePickerController::originalImageKey, picture(900, 400, Qt::darkBlue));
            editor->imagePickerController(imagePicker, info);
        }
        clock().runPending();

        // Skies are counted by their flag and layers by the import ID. In the sky row imported()
        // must find nothing, so a sky may not carry that ID.
        int skies = 0;
        for (ElementView* element : elements())
            skies += element->ep->skyLayer ? 1 : 0;
        EXPECT_EQ(skies, row.skies);
        EXPECT_EQ(imported().size(), row.layers);
        EXPECT_EQ(imagePicker.dismissals, row.dismissals);
        EXPECT_FALSE(editor->importLayerInProgress);
        EXPECT_EQ(editor->viewState, row.state.value_or(MainViewState::adjustMode));
    }
}
