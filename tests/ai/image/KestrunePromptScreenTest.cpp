// The prompt screens' widget base, offscreen on the virtual clock: the create
// button's busy look and its restore, cancel, the rejected tap, Return in the
// prompt view, the limit while pasting, the idea chips with their "Add Idea"
// and "DELETE" alerts, the style icons and the demo picker's answers to the
// owner.
#include "ai/image/KestruneDelegate.h"
#include "ai/image/DemoImagesView.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/TagCloudCollectionViewCell.h"
#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "catalogue/KestruneData.h"
#include "editor/QuennelViewDelegate.h"
#include "platform/ui/Presenter.h"
#include "storage/PDLEntry.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/controls/TagCloudCollectionView.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives a prompt screen the way a user does, with clicks, key presses and drops, and compares its
// widgets and the shared user state with fixed expectations. RecordingMember stands in for a
// concrete screen: it notes the prompt instead of generating, so a request stays open until the
// test finishes or cancels it. The fixture fills the shared catalogue and user before the screen
// is built, because the screen takes its chips and style icons from them. Time passes when a test
// advances the virtual clock, so the checks between two advances pin down which delay causes which
// change.
const QString kStart = QStringLiteral("What do you want to create?");

// The limit is a parameter so that a test can choose its own; the expected lengths 3994 and 3999
// further down are worked out from the default of 4000.
KestrunePromptFrame::Settings memberSettings(int limit = 4000)
{
    KestrunePromptFrame::Settings s;
    s.startText = kStart;
    s.promptLimit = limit;
    s.createButtonTitle = QStringLiteral("CREATE IMAGE");
    // Two titles are needed: show() fixes the random index at 1, so the busy button reads
    // "Painting..." and a shorter list would leave that index out of range.
    s.busyTitles = {QStringLiteral("Dreaming..."), QStringLiteral("Painting...")};
    return s;
}

// A member screen whose request only shows the cancel button over the image.
class RecordingMember : public KestrunePromptScreen {
public:
    explicit RecordingMember(int limit = 4000) : KestrunePromptScreen(memberSettings(limit)) {}
    QStringList requests;
    // The number that was current when the request started. Tests ask the frame about it later to
    // see whether a late answer would still count.
    quint64 requestNumber = 0;

    // Returns without finishing, so the screen stays busy until finishGeneration() or a click on
    // the cancel button. That leaves room to check the states in between.
    void startRequest() override
    {
        requests.append(frame().prompt);
        requestNumber = frame().currentRequest();
        addCancelButton(imageView);
    }

    QList<QImage> imported;
    void importImage(const QImage& image) override { imported.append(image); }

    // The member's own end of the busy state; cancel must come through it.
    int finishes = 0;
    // Counts the call and then hands on to the base, which does the real work. Without the base
    // call the button would stay disabled and the spinner would stay in place.
    void finishGeneration() override
    {
        ++finishes;
        KestrunePromptScreen::finishGeneration();
    }
};

struct RecordingOwner : KestruneDelegate {
    QStringList calls;
    QImage image;
    std::shared_ptr<PDLEntry> entry;
    void createImage(const QString& prompt) override { calls.append("createImage " + prompt); }
    void useImage(const QImage& picture, const QString& prompt) override
    {
        image = picture;
        calls.append("useImage " + prompt);
    }
    void openProject(const std::shared_ptr<PDLEntry>& project) override
    {
        entry = project;
        calls.append("openProject");
    }
    void createVideo(const QImage&) override { calls.append("createVideo"); }
    QSize toggleWindowSize() override { return QSize(1500, 1200); }
};

// Finds the spinner by its tag. A search that ends at the button itself counts as no spinner, so
// callers can compare the result with nullptr.
QWidget* spinnerOf(QPushButton* button)
{
    QWidget* spinner = ViewHelpers::viewWithTag(button, ButtonHelpers::busySpinnerTag);
    return spinner == button ? nullptr : spinner;
}

class KestrunePromptScreenTest : public testing_support::ServicesTest {
protected:
    // Starts from fresh singletons and replaces the catalogue with a small known one. All of this
    // has to happen before show(), since the screen builds its chips and icons from this data.
    void SetUp() override
    {
        KestruneUser::resetShared();
        KestruneData::resetShared();
        KestruneManager::resetShared();
        KestruneData& data = KestruneData::shared();
        data.styleTypes.clear();
        // The ids equal the positions in the list, which lets a test click styleIcons[2] and
        // expect styleID 2.
        for (const auto& [id, name, keys] : QList<std::tuple<int, QString, QString>>{
                 {0, "None", ""}, {1, "Photo", "photograph, natural light"}, {2, "Cinematic", "cinematic still"}}) {
            StyleType style;
            style.styleID = id;
            style.name = name;
            style.keys = keys;
            data.styleTypes.append(style);
        }
        data.promptDetails.clear();
        // Category 0 supplies the idea chips and the entry of category 2 must be left out. With
        // the saved idea the chips become 0 "+", 1 "my castle", 2 "golden hour" and 3 "fog"; the
        // tests address them by these indexes.
        for (const auto& [category, text] : QList<std::pair<int, QString>>{
                 {0, "golden hour"}, {2, "not a chip"}, {0, "fog"}}) {
            PromptDetail detail;
            detail.categoryID = category;
            detail.detail = text;
            data.promptDetails.append(detail);
        }
        KestruneUser::shared().addIdea(QStringLiteral("my castle"));
    }

    // The order matters: the screen goes first, then the callbacks still waiting on the clock run
    // without it, then objects handed to deleteLater() are removed. The singletons are reset last,
    // so leftover callbacks still meet the state of this test and leave nothing behind for the
    // next one.
    void TearDown() override
    {
        screen.reset();
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KestruneUser::resetShared();
        KestruneData::resetShared();
        KestruneManager::resetShared();
    }

    // Builds a new screen and replaces the previous one, so a reference from an earlier call
    // dangles afterwards. It returns once the work already due on the clock has run.
    RecordingMember& show(int limit = 4000)
    {
        screen = std::make_unique<RecordingMember>(limit);
        // Makes the choice of the busy title predictable; it must be set before the tap that picks
        // the title.
        screen->frame().randomIndex = [](int) { return 1; };
        screen->resize(1100, 1200);
        screen->show();
        clock().runPending();
        return *screen;
    }

    // Lays the cloud out first, because a cell has to exist before it can be looked up. Gives
    // nullptr when there is no cell at the index or it has another type.
    TagCloudCollectionViewCell* chip(int index)
    {
        screen->collectionView->layoutIfNeeded();
        return dynamic_cast<TagCloudCollectionViewCell*>(screen->collectionView->cellForItemAtIndexPath({0, index}));
    }

    // A point for clicks on the collection view's viewport. For a missing chip it is (-1, -1),
    // outside the viewport, and not QPoint(), which QTest takes as a request to click the middle
    // of the widget.
    QPoint chipCentre(int index)
    {
        TagCloudCollectionViewCell* cell = chip(index);
        return cell ? cell->geometry().center() : QPoint(-1, -1);
    }

    // Searches the whole tree below the screen. A dismissed alert can still be found until its
    // deferred deletion has run, so tests flush that before they look for the next one.
    PDLAlertController* alert() { return screen->findChild<PDLAlertController*>(); }

    // Matches the exact title among the alert's actions and gives nullptr when none fits.
    AlertActionBase* button(PDLAlertController* controller, const QString& title)
    {
        for (AlertActionBase* action : controller->findChildren<AlertActionBase*>())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    std::unique_ptr<RecordingMember> screen;
};

} // namespace

TEST_F(KestrunePromptScreenTest, LoadShowsThePlaceholderTheIdeasAndTheTextMenuState)
{
    RecordingMember& s = show();
    EXPECT_EQ(s.textView->toPlainText(), kStart);
    EXPECT_EQ(s.createButton->text(), QStringLiteral("CREATE IMAGE"));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editModeText);
    // "+" comes first, then the user's own ideas, then the catalogue entries in their order; "not
    // a chip" is missing because of its category.
    EXPECT_EQ(s.ideas, (QStringList{"+", "my castle", "golden hour", "fog"}));
    EXPECT_EQ(s.styleIcons.size(), 3);
    EXPECT_TRUE(s.expandWindowButton->isVisible());
    ASSERT_NE(chip(1), nullptr);
    EXPECT_EQ(chip(1)->nameLabel->text(), QStringLiteral("my castle"));
    EXPECT_NE(chip(1)->borderColour(), chip(2)->borderColour());  // own ideas stand out
    EXPECT_EQ(chip(2)->borderColour(), frameGreyColour());
}

// Follows one accepted tap along its timeline: busy look at 0 s, request at 0.3 s, title back at
// 1.5 s, and idle when the member finishes. The last step depends on finishGeneration() and not on
// the clock.
TEST_F(KestrunePromptScreenTest, AcceptedCreateShowsTheBusyLookAndRestoresTheTitleAfterOneAndAHalfSeconds)
{
    RecordingMember& s = show();
    s.setPromptText(QStringLiteral("a lighthouse at dusk"));
    QTest::mouseClick(s.createButton, Qt::LeftButton);

    EXPECT_FALSE(s.createButton->isEnabled());
    EXPECT_NE(spinnerOf(s.createButton), nullptr);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(s.createButton), 0.7);
    EXPECT_EQ(s.createButton->text(), QStringLiteral("Painting..."));
    EXPECT_EQ(s.feedbackGenerator->selectionCount(), 1);
    // The tap changes the look at once, but the request waits for the 0.3 s that the next step
    // advances.
    EXPECT_TRUE(s.requests.isEmpty());

    clock().advance(0.3);
    EXPECT_EQ(s.requests, QStringList{"a lighthouse at dusk"});
    ASSERT_TRUE(s.cancelButton);
    EXPECT_EQ(s.cancelButton->parentWidget(), s.imageView);
    EXPECT_FALSE(s.createButton->isEnabled());

    // 0.3 + 1.1 = 1.4 s since the tap, just short of the title's 1.5 s; the next 0.1 s reaches it.
    clock().advance(1.1);
    EXPECT_EQ(s.createButton->text(), QStringLiteral("Painting..."));
    clock().advance(0.1);
    EXPECT_EQ(s.createButton->text(), QStringLiteral("CREATE IMAGE"));
    // The title returns on its own timer while the request is still open, so the spinner has to
    // remain.
    EXPECT_NE(spinnerOf(s.createButton), nullptr);

    s.finishGeneration();
    EXPECT_TRUE(s.createButton->isEnabled());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(s.createButton), 1.0);
    EXPECT_EQ(spinnerOf(s.createButton), nullptr);
    EXPECT_FALSE(s.cancelButton);
    // Finishing also retires the request number, so an answer that arrives later can be told apart
    // from a current one.
    EXPECT_FALSE(s.frame().isCurrentRequest(s.requestNumber));
}

TEST_F(KestrunePromptScreenTest, CancelEndsTheBusyStateAtOnceAndTheTitleStillComesBack)
{
    RecordingMember& s = show();
    s.setPromptText(QStringLiteral("a lighthouse at dusk"));
    QTest::mouseClick(s.createButton, Qt::LeftButton);
    clock().advance(0.3);
    ASSERT_TRUE(s.cancelButton);
    // Kept so that the same number can be checked before and after the cancel: current first,
    // stale afterwards.
    const quint64 request = s.requestNumber;
    EXPECT_TRUE(s.frame().isCurrentRequest(request));

    QTest::mouseClick(s.cancelButton, Qt::LeftButton);
    clock().runPending();
    // No event loop runs here, so widgets given to deleteLater() stay alive until this call
    // removes them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.frame().createCancelled);
    // One finish shows that cancel went through the member's override and did not end the busy
    // state twice.
    EXPECT_EQ(s.finishes, 1);
    EXPECT_TRUE(s.createButton->isEnabled());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(s.createButton), 1.0);
    EXPECT_EQ(spinnerOf(s.createButton), nullptr);
    EXPECT_FALSE(s.cancelButton);
    EXPECT_FALSE(s.frame().isCurrentRequest(request));
    // Cancel ends the busy state but leaves the title to its timer: 0.3 s have passed, and the 1.2
    // s below complete the 1.5 s counted from the tap.
    EXPECT_EQ(s.createButton->text(), QStringLiteral("Painting..."));
    clock().advance(1.2);
    EXPECT_EQ(s.createButton->text(), QStringLiteral("CREATE IMAGE"));
}

TEST_F(KestrunePromptScreenTest, ATapThatStartsNoRequestShowsTheErrorAndReturnsToIdleAtTheReenable)
{
    struct Row {
        const char* name;
        QString text;
    };
    for (const Row& row : {Row{"two characters", "ab"}, Row{"the placeholder", kStart}}) {
        RecordingMember& s = show();
        s.setPromptText(row.text);
        QTest::mouseClick(s.createButton, Qt::LeftButton);
        EXPECT_TRUE(s.promptErrorLabel->isVisible()) << row.name;
        EXPECT_EQ(s.promptErrorLabel->text(), QStringLiteral("Please enter a prompt.")) << row.name;
        EXPECT_FALSE(s.createButton->isEnabled()) << row.name;
        clock().advance(0.5);
        EXPECT_TRUE(s.createButton->isEnabled()) << row.name;
        EXPECT_EQ(spinnerOf(s.createButton), nullptr) << row.name;
        EXPECT_DOUBLE_EQ(ViewHelpers::alpha(s.createButton), 1.0) << row.name;
        clock().advance(1.0);
        EXPECT_FALSE(s.promptErrorLabel->isVisible()) << row.name;
        // Drains the clock so that a request queued for later would show up in the list as well.
        clock().runAll();
        EXPECT_TRUE(s.requests.isEmpty()) << row.name;
    }
}

TEST_F(KestrunePromptScreenTest, ReturnEndsEditingWithoutALineBreak)
{
    RecordingMember& s = show();
    // A widget reports focus only inside the active window, so the focus checks below depend on
    // this call.
    QApplication::setActiveWindow(&s);
    s.textView->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(s.textView->toPlainText().isEmpty());  // the placeholder goes when editing begins
    QTest::keyClicks(s.textView, QStringLiteral("misty harbour"));
    QTest::keyClick(s.textView, Qt::Key_Return);
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("misty harbour"));
    EXPECT_FALSE(s.textView->hasFocus());
    // Editing begins a second time with real text in the view. That text must survive, unlike the
    // placeholder, and the keypad's Enter must act like Return.
    s.textView->setFocus();
    QTest::keyClick(s.textView, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("misty harbour"));
    EXPECT_FALSE(s.textView->hasFocus());
}

TEST_F(KestrunePromptScreenTest, PastingOverTheLimitKeepsLimitMinusSixAndShowsTheLimitForOneSecond)
{
    RecordingMember& s = show();
    s.textView->setFocus();
    // Inserts through the edit widget so that the change handler runs, as it does for a paste.
    // 4010 characters exceed the limit of 4000 and are cut to 4000 - 6 = 3994.
    s.textView->insertPlainText(QString(4010, QLatin1Char('x')));
    EXPECT_EQ(s.textView->toPlainText().size(), 3994);
    EXPECT_TRUE(s.promptErrorLabel->isVisible());
    EXPECT_EQ(s.promptErrorLabel->text(), QStringLiteral("4000 char limit"));
    clock().advance(1.0);
    EXPECT_FALSE(s.promptErrorLabel->isVisible());
    // A long text shrinks the font towards its minimum.
    EXPECT_LT(s.fontSize, s.defaultFontSize);
    EXPECT_GE(s.fontSize, s.minFontSize);

    // Text put in by code without the change handler is cut at the create.
    {
        // Keeps textChanged from reaching the handler, so 4001 characters stay in the view. The
        // block ends with the scope, before the click.
        QSignalBlocker block(s.textView);
        s.textView->setPlainText(QString(4001, QLatin1Char('y')));
    }
    QTest::mouseClick(s.createButton, Qt::LeftButton);
    clock().advance(0.3);
    ASSERT_EQ(s.requests.size(), 1);
    // The cut at the create differs from the one for a paste: one below the limit, 4000 - 1 =
    // 3999.
    EXPECT_EQ(s.requests[0].size(), 3999);
}

TEST_F(KestrunePromptScreenTest, IdeaChipsFillThePromptAndAddIdeaSavesANewOne)
{
    RecordingMember& s = show();
    // The first chip replaces the placeholder; the second is appended after a space, giving "fog
    // golden hour".
    QTest::mouseClick(s.collectionView->viewport(), Qt::LeftButton, {}, chipCentre(3));
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("fog"));
    QTest::mouseClick(s.collectionView->viewport(), Qt::LeftButton, {}, chipCentre(2));
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("fog golden hour"));

    QTest::mouseClick(s.collectionView->viewport(), Qt::LeftButton, {}, chipCentre(0));
    PDLAlertController* add = alert();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->alertTitle->text(), QStringLiteral("Add Idea"));
    ASSERT_EQ(add->textFields.size(), 1);
    add->textFields[0]->setText(QStringLiteral("neon rain"));
    AlertActionBase* save = button(add, QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    save->click();
    clock().runAll();
    EXPECT_EQ(KestruneUser::shared().ideas, (QStringList{"my castle", "neon rain"}));
    // The chip list is rebuilt after the save: the new idea follows the user's older one and
    // stands before the catalogue entries.
    EXPECT_EQ(s.ideas, (QStringList{"+", "my castle", "neon rain", "golden hour", "fog"}));
}

TEST_F(KestrunePromptScreenTest, LongPressDeletesOnlyTheUsersOwnIdeas)
{
    RecordingMember& s = show();
    QWidget* cloud = s.collectionView->viewport();

    // A right click on a catalogue idea or on "+" offers nothing.
    for (int index : {0, 2}) {
        QTest::mouseClick(cloud, Qt::RightButton, {}, chipCentre(index));
        EXPECT_EQ(alert(), nullptr) << index;
    }

    // A right click on the user's idea: red border, then Cancel restores it.
    QTest::mouseClick(cloud, Qt::RightButton, {}, chipCentre(1));
    PDLAlertController* confirm = alert();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->alertTitle->text(), QStringLiteral("DELETE"));
    EXPECT_EQ(confirm->alertDescription->text(), QStringLiteral("Delete 'my castle'?"));
    EXPECT_TRUE(confirm->dismissWithBackgroudTouch);
    EXPECT_EQ(chip(1)->borderColour(), QColor(Qt::red));
    button(confirm, QStringLiteral("Cancel"))->click();
    clock().runAll();
    // Removes the cancelled alert for good; otherwise alert() could still find it after the short
    // press below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(chip(1)->borderColour(), QColor(Qt::red));
    EXPECT_EQ(KestruneUser::shared().ideas, QStringList{"my castle"});

    // A short press is a tap; a half-second hold is a long press.
    QTest::mousePress(cloud, Qt::LeftButton, {}, chipCentre(1));
    clock().advance(0.3);
    QTest::mouseRelease(cloud, Qt::LeftButton, {}, chipCentre(1));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("my castle"));
    QTest::mousePress(cloud, Qt::LeftButton, {}, chipCentre(1));
    clock().advance(0.5);
    QTest::mouseRelease(cloud, Qt::LeftButton, {}, chipCentre(1));
    confirm = alert();
    ASSERT_NE(confirm, nullptr);
    // A tap would have appended the idea again, giving "my castle my castle".
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("my castle"));  // the hold is no tap
    button(confirm, QStringLiteral("Delete"))->click();
    clock().runAll();
    EXPECT_TRUE(KestruneUser::shared().ideas.isEmpty());
    EXPECT_EQ(s.ideas, (QStringList{"+", "golden hour", "fog"}));
}

TEST_F(KestrunePromptScreenTest, StyleIconsChooseOneStyleAndADemoPromptClearsIt)
{
    RecordingMember& s = show();
    // The border marks the chosen style, and "None" carries it at the start.
    EXPECT_DOUBLE_EQ(ViewHelpers::layer(s.styleIcons[0])->borderWidth(), 1.0);
    s.styleIcons[2]->click();
    EXPECT_EQ(s.frame().styleID, 2);
    EXPECT_EQ(s.frame().styleKeys, QStringLiteral("cinematic still"));
    EXPECT_DOUBLE_EQ(ViewHelpers::layer(s.styleIcons[2])->borderWidth(), 1.0);
    EXPECT_DOUBLE_EQ(ViewHelpers::layer(s.styleIcons[0])->borderWidth(), 0.0);

    s.demoImagesUsePrompt(QStringLiteral("a red fox in snow"));
    // A demo prompt resets the style to 0 with empty keys, yet no icon is marked afterwards, not
    // even that of "None".
    EXPECT_EQ(s.frame().styleID, 0);
    EXPECT_TRUE(s.frame().styleKeys.isEmpty());
    EXPECT_EQ(s.frame().prompt, QStringLiteral("a red fox in snow"));
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("a red fox in snow"));
    for (QPushButton* icon : s.styleIcons)
        EXPECT_DOUBLE_EQ(ViewHelpers::layer(icon)->borderWidth(), 0.0);
}

TEST_F(KestrunePromptScreenTest, InspirationOpensTheDemoPicturesAndTheirPromptComesBack)
{
    RecordingMember& s = show();
    s.inspirationButton->click();
    auto* demos = qobject_cast<DemoImagesView*>(platform::ui::Presenter::presentedScreen(&s));
    ASSERT_NE(demos, nullptr);
    EXPECT_EQ(demos->demoImageCategory, DemoImagesCategory::image);
    EXPECT_TRUE(demos->hideButtons);
    // The screen is itself the picker's delegate, which is how the chosen prompt finds its way
    // back.
    EXPECT_EQ(demos->delegate, static_cast<DemoImagesViewDelegate*>(&s));
    EXPECT_EQ(platform::ui::Presenter::preferredContentSize(demos), QSize(1500, 1200));

    // The picker closes itself, then hands the prompt to the screen.
    demos->demoImageUsePrompt(QStringLiteral("a lighthouse at dusk"));
    clock().runAll();
    EXPECT_EQ(platform::ui::Presenter::presentedScreen(&s), nullptr);
    EXPECT_EQ(s.frame().prompt, QStringLiteral("a lighthouse at dusk"));
    EXPECT_EQ(s.textView->toPlainText(), QStringLiteral("a lighthouse at dusk"));
}

namespace {

// Stands at the far end of the chain from prompt screen to tab bar to editor and notes what
// arrives there.
struct RecordingEditor : QuennelViewDelegate {
    QList<QImage> images;
    QStringList opened;
    void singleImageSelectedNew(const QImage& image, const QVariantMap&, bool) override { images.append(image); }
    void openDocumentAtURL(const QString& fileURL) override { opened.append(fileURL); }
};

} // namespace

TEST_F(KestrunePromptScreenTest, DemoAnswersReachTheEditorThroughTheTabBar)
{
    platform::ui::PresentationRecorder recorder(true);
    // Declared before the tab bar that points to it, so it is destroyed after it.
    RecordingEditor editor;
    QWidget window;
    window.resize(1600, 1300);
    window.show();
    QuennelViewController tabBar;
    tabBar.quennelViewDelegate = &editor;

    // Not held by the fixture: once presented, the screen is deleted as part of its dismissal,
    // which the QPointer below makes visible.
    auto* member = new RecordingMember();
    member->delegate = &tabBar;
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(member, &window, options);
    clock().runAll();
    QPointer<RecordingMember> shown(member);

    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    member->demoImagesEdit(picture, QStringLiteral("blue"));
    EXPECT_TRUE(editor.images.isEmpty());  // only after the dismissal
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0], picture);
    EXPECT_FALSE(shown);
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_FALSE(recorder.dismissals[0].animated);

    auto* second = new RecordingMember();
    second->delegate = &tabBar;
    platform::ui::Presenter::present(second, &window, options);
    clock().runAll();
    // Unlike an edited picture, the project path reaches the editor at once, before the clock
    // runs; the dismissal completes afterwards.
    second->demoImagesOpenEntry(
        std::make_shared<PDLEntry>(QStringLiteral("/projects/Vistaloom_B.vlm"), nullptr, 1u, std::nullopt));
    EXPECT_EQ(editor.opened, QStringList{"/projects/Vistaloom_B.vlm"});
    clock().runAll();
    // The recorder counts across both screens, one dismissal for each.
    EXPECT_EQ(recorder.dismissals.size(), 2);
}

TEST_F(KestrunePromptScreenTest, AClickOnTheImageOpensThePickerAndDroppedPictureFilesAreImported)
{
    platform::ui::PresentationRecorder recorder(false);
    RecordingMember& s = show();
    QTest::mouseClick(s.imageView, Qt::LeftButton);
    EXPECT_TRUE(recorder.presentations.isEmpty());  // off until the member asks for it

    s.setImageImportEnabled(true);
    QTest::mouseClick(s.imageView, Qt::LeftButton);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations[0].className, QStringLiteral("KestrunePicker"));
    EXPECT_EQ(recorder.presentations[0].preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(recorder.presentations[0].animated);

    const QDir dir(env.root());
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath("green.png")));
    // Named like a picture but holding plain text, so the file name alone must not be enough for
    // an import.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Larger than any picture file a drop reads; sparse, so it costs nothing.
    QFile huge(dir.filePath("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(KestrunePromptScreen::maximumDroppedFileBytes + 1));
    huge.close();

    QMimeData data;
    // The good file comes third, after two bad ones and before one that does not exist, so a
    // failing file must not stop those after it.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("notes.png")), QUrl::fromLocalFile(dir.filePath("huge.png")),
                  QUrl::fromLocalFile(dir.filePath("green.png")), QUrl::fromLocalFile(dir.filePath("gone.png"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The import is checked after the clock has drained, so a picture delivered late would be
    // counted too.
    clock().runAll();
    ASSERT_EQ(s.imported.size(), 1);
    EXPECT_EQ(s.imported[0].size(), QSize(30, 20));
    EXPECT_EQ(s.imported[0].pixelColor(3, 3), QColor(Qt::green));
}
