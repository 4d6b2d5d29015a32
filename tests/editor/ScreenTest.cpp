// The editor screen as the program starts it: the first load brings up the
// catalogues, the project library and the stored session before anything
// reads or saves them, presents the tab bar on the dispatch clock, and reads
// the window flag; then the selection, the element tools, their toggle, the
// sky video slider's taps and the help link.
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "canvas/element/ElementView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "common/VersionTracker.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "editor/tools/ElementToolManager.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/Presenter.h"
#include "render/KestruneCore.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"
#include "EditorSingletons.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QToolButton>

#include <optional>

namespace {

using platform::ui::DeviceIdiom;

// Tests of this fixture start the editor themselves through launch(), so that a test can first
// store what an earlier run would have left behind. ScreenSelectionTest below launches in its
// SetUp instead.
class ScreenTest : public editor_test::EditorTest {
protected:
    static void resetSingletons() { editor_test::resetSingletons(); }

    // A new run of the program: the shared stores forget what they held in
    // memory, so only what was written survives.
    static void restartProgram() { resetSingletons(); }

    // Runs only the work that is already due. Delayed start-up steps, such as loading the project
    // library and presenting the tab bar, stay queued until a test advances the clock, which lets
    // the tests look at the state before and after each of them.
    MainViewController& launch()
    {
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runPending();
        return *editor;
    }

    // The count covers the whole test so far and is not reset between checks, so an expected 1
    // also proves that the tab bar was not presented twice.
    int tabBarPresentations() const
    {
        int count = 0;
        for (const auto& record : recorder->presentations)
            count += record.className == QLatin1String("QuennelViewController");
        return count;
    }
};

// An earlier run: a photo was chosen (the session keeps it), a project was
// written and the sounds were turned off.
QImage storeEarlierRun()
{
    VersionTracker::shared().track();
    QImage photo(60, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    // The name is fetched once and used for both the URL and the document name, so that the two
    // arguments describe the same package.
    const QString name = library.getDocFilename2();
    EXPECT_TRUE(library.createNewObjectWithData2(std::make_shared<PDLData>(photo),
                                                 std::make_shared<PDLMetadata>(QImage(), QStringLiteral("dusk")),
                                                 library.getDocURL(name), name));
    SessionManager& session = SessionManager::shared();
    // The session is initialised before its fields are set, and each write follows the field it
    // has to store: saveImage() after the image, save() after the sound setting.
    session.initSession();
    session.image = photo;
    session.saveImage();
    session.defaultPlaySounds = false;
    session.save();
    // Handed back so that a test can compare the restored canvas with the photo pixel by pixel.
    return photo;
}

// Three runs in one test: the earlier run that stores data, the launch under test, which saves
// once more, and a last run that reads back what the launch saved.
TEST_F(ScreenTest, theFirstLoadStartsTheCatalogueTheLibraryAndTheSessionBeforeAnythingSaves)
{
    storeEarlierRun();
    // Without this the launch would find the project and the session still in memory, and the
    // checks would prove nothing about loading.
    restartProgram();

    MainViewController& screen = launch();

    // The catalogue answers, and the editor holds every preset.
    OELoadManager& catalogue = OELoadManager::shared();
    ASSERT_FALSE(catalogue.presetTypes.isEmpty());
    // Stops the test on an empty list, because first() on the next line needs at least one
    // element.
    ASSERT_FALSE(catalogue.elementTypes.isEmpty());
    EXPECT_TRUE(catalogue.getElementByType(catalogue.elementTypes.first()->elementID));
    EXPECT_EQ(screen.allFilters, catalogue.presetTypes);
    EXPECT_FALSE(KestruneData::shared().blurTypes.isEmpty());
    EXPECT_FALSE(KestruneData::shared().videoPresetTypes.isEmpty());
    EXPECT_TRUE(screen.reflectionFilter);
    EXPECT_EQ(KestruneManager::shared().mainViewController, &screen);
    EXPECT_EQ(app->mvc, &screen);

    // The project library starts 0.1 s later and lists the earlier package.
    EXPECT_TRUE(DocumentManager::sharedDocumentManager().objects.isEmpty());
    // The empty list just before shows that launch() alone does not load the library. This step
    // makes the delayed load due, and the one package written by storeEarlierRun() appears.
    clock().advance(0.1);
    EXPECT_EQ(DocumentManager::sharedDocumentManager().objects.size(), 1);

    // The stored setting was read, so the next save keeps it.
    EXPECT_FALSE(SessionManager::shared().defaultPlaySounds);
    // Had the launch not loaded the session, this save would write the values in memory over the
    // stored false. Reading the setting in a further run is what reveals such a loss.
    SessionManager::shared().save();
    restartProgram();
    SessionManager& next = SessionManager::shared();
    // No second editor is launched here. The session is initialised and loaded by hand, so the
    // value comes from what the save above wrote.
    next.initSession();
    next.loadSession();
    EXPECT_FALSE(next.defaultPlaySounds);
}

TEST_F(ScreenTest, aFirstLaunchShowsTheDefaultPhotoAndTheTabBarAfterAThirdOfASecond)
{
    MainViewController& screen = launch();
    const QImage photo = platform::Resources::shared().image(QStringLiteral("defaultImage.jpg"));
    ASSERT_FALSE(photo.isNull());
    // Only the sizes are compared, so a different pixel format on the canvas does not matter here.
    EXPECT_EQ(screen.imageView->image().size(), photo.size());
    // The two steps bracket the delay: nothing is presented at 0.32 s after the launch, and the
    // tab bar is there by 0.331 s. The delay that passes is thus slightly below an exact third,
    // 0.333 s.
    clock().advance(0.32);
    EXPECT_EQ(tabBarPresentations(), 0);
    clock().advance(0.011);
    EXPECT_EQ(tabBarPresentations(), 1);
}

TEST_F(ScreenTest, aStoredSessionComesBackAndTheTabBarFollowsAfterAFifthOfASecond)
{
    const QImage photo = storeEarlierRun();
    restartProgram();
    MainViewController& screen = launch();
    // Two QImages of different formats compare as unequal even when they show the same picture, so
    // the canvas image is first converted to the format of the stored photo.
    EXPECT_EQ(screen.imageView->image().convertToFormat(QImage::Format_RGB32), photo);
    // Put straight into the field, past the setter and its effect on the handles. The selection is
    // still there at 0.19 s and gone by 0.201 s, which ties its loss to the same delayed step that
    // presents the tab bar.
    screen._selectedElement = new ElementView(1, screen.imageView);
    clock().advance(0.19);
    EXPECT_EQ(tabBarPresentations(), 0);
    EXPECT_TRUE(screen.selectedElement());
    clock().advance(0.011);
    EXPECT_EQ(tabBarPresentations(), 1);
    EXPECT_FALSE(screen.selectedElement());
}

TEST_F(ScreenTest, eachAppearanceActivatesTheFirstCategoriesAndReturnsToTheStartState)
{
    MainViewController& screen = launch();
    // Finishes the delayed start-up steps first, so that none of them fires in the middle of a
    // round and changes the state being checked.
    clock().runAll();
    // The first round checks the state after the launch, the second the state after the editor was
    // changed, hidden and shown again. The same expectations have to hold in both.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(screen.viewState, MainViewState::adjustMode);
        EXPECT_TRUE(screen.categoryButton1->isActive);
        EXPECT_FALSE(screen.categoryButton1->titleLabel2->text().isEmpty());
        EXPECT_TRUE(screen.filterCategoryButton1->isActive);
        EXPECT_FALSE(screen.filterCategoryButton1->titleLabel2->text().isEmpty());
        EXPECT_FALSE(screen.filterCategoryButton2->isActive);

        // Another category, another state, then the editor shows again.
        screen.onCategory2();
        screen.onFilterCategory3();
        EXPECT_FALSE(screen.categoryButton1->isActive);
        EXPECT_FALSE(screen.filterCategoryButton1->isActive);
        // Leaves a state other than adjustMode behind, so that the next round sees whether showing
        // the editor sets it back.
        screen.viewState = MainViewState::skyMode;
        // Qt sends no new show event to a widget that is already visible, so the editor has to be
        // hidden before show() can count as another appearance.
        screen.hide();
        screen.show();
    }
}

TEST_F(ScreenTest, theWindowFlagIsReadAtTheFirstLoad)
{
    const QString key = QStringLiteral("WINDOW_SIZE_KEY");
    struct Case {
        const char* name;
        std::optional<bool> stored;
        bool expected;
    };
    // A missing key has to read as false, the same as a stored false.
    const Case cases[] = {{"absent", std::nullopt, false}, {"false", false, false}, {"true", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes or removes the key itself, so the value left by the case before cannot
        // leak into it.
        if (c.stored)
            platform::UserDefaults::shared().setBool(key, *c.stored);
        else
            platform::UserDefaults::shared().remove(key);
        // The flag is read at the first load, so each case needs a controller that has not loaded
        // yet.
        MainViewController screen;
        // Starts from the opposite of the expected value, so the check passes only if loading
        // really sets the field. In the absent case the flag starts as true and has to become
        // false.
        screen.isMaximized = !c.expected;
        screen.loadViewIfNeeded();
        EXPECT_EQ(screen.isMaximized, c.expected);
    }
}

class ScreenSelectionTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since launch() and the clock are used right after it.
        ScreenTest::SetUp();
        launch();
        // Lets the delayed tab bar step pass before a test selects anything. That step can clear
        // the selection, as the stored session test shows, and would otherwise do so under a
        // running test.
        clock().runAll();
        a = new ElementView(1, editor->imageView);
        b = new ElementView(2, editor->imageView);
        for (ElementView* element : {a, b}) {
            // Both elements start with their handles off, so that handles seen later come from the
            // test or from the code it calls.
            element->setShowEditingHandlers(false);
            element->updateEditingHandlers();
        }
    }

    ElementView* a = nullptr;
    ElementView* b = nullptr;
};

// Mask editing keeps handles from being shown but not from being hidden: a newly assigned element
// stays without handles there, while the element that loses the selection still has its own taken
// away.
TEST_F(ScreenSelectionTest, theSetterMovesTheHandlesOutsideMaskEditingOnly)
{
    struct Case {
        const char* name;
        MainViewState state;
        bool aSelectedBefore;
        bool aHandlesBefore;
        int assign; // 0 none, 1 a, 2 b
        bool aHandlesAfter;
        bool bHandlesAfter;
    };
    // In the row "another view", a is selected with its handles on and b is assigned, so a loses
    // its handles and b gains them. The same change in maskMode also takes them from a, but b gets
    // none.
    const Case cases[] = {
        {"first selection", MainViewState::adjustMode, false, false, 1, true, false},
        {"the same view again shows its handles again", MainViewState::adjustMode, true, false, 1, true, false},
        {"the same view again in mask editing", MainViewState::maskMode, true, false, 1, false, false},
        {"another view", MainViewState::elementsMode, true, true, 2, false, true},
        {"another view in mask editing", MainViewState::maskMode, true, true, 2, false, false},
        {"none hides the old handles", MainViewState::adjustMode, true, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting selection goes into the field directly, because the setter under test would
        // already move the handles.
        editor->_selectedElement = c.aSelectedBefore ? a : nullptr;
        for (ElementView* element : {a, b})
            element->setShowEditingHandlers(element == a && c.aHandlesBefore);
        editor->viewState = c.state;

        ElementView* assigned = c.assign == 1 ? a : c.assign == 2 ? b : nullptr;
        editor->setSelectedElement(assigned);

        EXPECT_EQ(editor->selectedElement(), assigned);
        EXPECT_EQ(a->showEditingHandlers(), c.aHandlesAfter);
        EXPECT_EQ(b->showEditingHandlers(), c.bHandlesAfter);
    }
    // Nothing selected and none assigned: nothing happens.
    editor->_selectedElement = nullptr;
    // The handles of a are switched on although a is not selected. They have to survive, which
    // shows that the setter touches the previous selection and not whatever element happens to
    // show handles.
    a->setShowEditingHandlers(true);
    editor->setSelectedElement(nullptr);
    EXPECT_TRUE(a->showEditingHandlers());
}

TEST_F(ScreenSelectionTest, elementToolsFollowTheIdiom)
{
    // An element of the catalogue, selected.
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().elementTypes.first();
    // Built with an identifier from the catalogue, because the phone part below expects the tools
    // of exactly this type to be found and loaded.
    auto* element = new ElementView(type->elementID, editor->imageView);
    // The expected lists come from toolsFor() itself, so this test checks which type's tools are
    // loaded and when, not what the lists contain.
    const auto toolsOf = [](const OEElementType& t, bool phone) {
        QList<FilterToolType> list;
        for (const FilterToolItem& item : ElementToolManager::toolsFor(t, phone))
            list.append(item.type);
        return list;
    };
    const auto currentTools = [this] {
        QList<FilterToolType> list;
        for (const FilterToolItem& item : editor->elementToolManager->allTools)
            list.append(item.type);
        return list;
    };
    OEElementType skyType;
    skyType.skyLayer = true;
    const QList<FilterToolType> skyTools = toolsOf(skyType, false);
    // The editor starts with the sky tools. This is the baseline for the checks that nothing was
    // loaded: the list has to stay equal to it.
    ASSERT_EQ(currentTools(), skyTools);

    // The tablet shows or hides the strip and the slider, and loads nothing.
    editor->_selectedElement = element;
    editor->viewState = MainViewState::elementsMode;
    editor->refreshElementTools(true);
    EXPECT_FALSE(editor->elementToolsView->isHidden());
    EXPECT_FALSE(editor->slider->isHidden());
    EXPECT_EQ(currentTools(), skyTools);
    editor->refreshElementTools(false);
    EXPECT_TRUE(editor->elementToolsView->isHidden());
    EXPECT_TRUE(editor->slider->isHidden());

    // The editor was created before this override, so refreshElementTools() has to take the idiom
    // at the time of the call for the checks below to hold.
    platform::ui::setIdiomOverride(DeviceIdiom::phone);
    // Outside the library states, nothing but the strip changes.
    editor->viewState = MainViewState::skyMode;
    // The tablet check before left the slider hidden. It is shown again so that its staying
    // visible proves the call did not touch it.
    editor->slider->show();
    editor->refreshElementTools(true);
    EXPECT_FALSE(editor->elementToolsView->isHidden());
    EXPECT_EQ(currentTools(), skyTools);
    EXPECT_FALSE(editor->slider->isHidden());

    // In a library state the selected element's tools load and the slider
    // takes the active tool's value, its visibility unchanged.
    editor->viewState = MainViewState::overlaysMode;
    editor->slider->hide();
    // A marker value: the later comparison with the active tool's value shows that the call
    // replaced it. The slider is hidden beforehand to prove that taking a value does not reveal
    // it.
    editor->slider->setValue(0.123f);
    editor->refreshElementTools(true);
    EXPECT_EQ(currentTools(), toolsOf(*type, true));
    EXPECT_FLOAT_EQ(editor->slider->value(), editor->elementToolManager->activeToolValue());
    EXPECT_TRUE(editor->slider->isHidden());

    // Nothing selected, or hiding: the slider goes.
    editor->slider->show();
    // Either reason is enough by itself: asking to show with nothing selected hides the slider,
    // and so does asking to hide. The slider is shown again in between so that each call has
    // something to hide.
    editor->_selectedElement = nullptr;
    editor->refreshElementTools(true);
    EXPECT_TRUE(editor->slider->isHidden());
    editor->slider->show();
    editor->refreshElementTools(false);
    EXPECT_TRUE(editor->slider->isHidden());
    EXPECT_TRUE(editor->elementToolsView->isHidden());
}

TEST_F(ScreenSelectionTest, theSlidersIconTogglesTheElementToolsUnlessALibraryStateHasNoSelection)
{
    editor->_selectedElement = nullptr;
    editor->elementToolsView->show();
    ViewHelpers::setAlpha(editor->slidersIcon.data(), 1.0);

    editor->viewState = MainViewState::elementsMode;
    // With no selection in a library state the tap has no effect: the strip stays and the icon
    // keeps its full opacity.
    editor->onToolsIcon();
    EXPECT_FALSE(editor->elementToolsView->isHidden());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(editor->slidersIcon.data()), 1.0);

    // The sky state, entered as the scene toolbar does, offers the icon.
    editor->setViewState(MainViewState::skyMode);
    // click() does nothing on a disabled button, so the loop would fail for a misleading reason if
    // the icon were off.
    ASSERT_TRUE(editor->slidersIcon->isEnabled());
    for (int tap = 0; tap < 2; ++tap) {
        SCOPED_TRACE(tap);
        // The strip starts shown, so the first tap hides it together with the slider and dims the
        // icon to 0.4. The second tap brings both back and restores 1.0.
        const bool shownBefore = !editor->elementToolsView->isHidden();
        editor->slidersIcon->click();
        EXPECT_EQ(editor->elementToolsView->isHidden(), shownBefore);
        EXPECT_EQ(editor->slider->isHidden(), shownBefore);
        EXPECT_DOUBLE_EQ(ViewHelpers::alpha(editor->slidersIcon.data()), shownBefore ? 0.4 : 1.0);
    }
    editor->elementToolsView->show();

    // With a selection the library states toggle too.
    editor->viewState = MainViewState::textMode;
    editor->_selectedElement = a;
    editor->onToolsIcon();
    EXPECT_TRUE(editor->elementToolsView->isHidden());
}

// Kept outside the test because a Qt message handler is a plain function pointer and cannot carry
// captured variables.
QStringList capturedLines;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) { capturedLines.append(text); }

TEST_F(ScreenSelectionTest, aTapOnTheSkyVideoSliderStepsOneFrameTowardsIt)
{
    using Step = MainViewController::SkyVideoStep;
    struct Case {
        double x;
        double value;
        std::optional<Step> expected;
    };
    // A 200-point slider from x = 100 over 0 … 2: a point is 0.01.
    const QRectF frame(100, 300, 200, 30);
    // The tapped value is (x - 100) / 200 * 2, so 204 means 1.04 and lies past the threshold from
    // 1.0. The last two rows tap at the far ends and still expect one step: the distance decides
    // whether and in which direction to step, not how far.
    const Case cases[] = {
        {200, 1.0, std::nullopt},     // on the value
        {203, 1.0, std::nullopt},     // 0.03 away: still nothing
        {197, 1.0, std::nullopt},
        {204, 1.0, Step::forward},    // past 0.03
        {196, 1.0, Step::backward},
        {300, 0.0, Step::forward},
        {100, 2.0, Step::backward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(MainViewController::skySliderStep(c.x, frame, c.value, 2.0), c.expected);
    }

    // Through the editor's own slider.
    editor->skyVideoSlider->setGeometry(frame.toRect());
    editor->skyVideoSlider->setRange(0, 2);
    editor->skyVideoSlider->setValue(1);
    capturedLines.clear();
    const testing_support::ProgramLogLines programLogLines;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    // With the value at 1, a tap at 250 means 1.5 and logs a step forward, 201 means 1.01 and logs
    // nothing, and 120 means 0.2 and logs a step backward. Three taps therefore leave two lines.
    editor->skySliderTapped(250);
    editor->skySliderTapped(201);
    editor->skySliderTapped(120);
    // The previous handler goes back before the check, so that a failure message or later test is
    // not swallowed by the capture.
    qInstallMessageHandler(previous);
    EXPECT_EQ(capturedLines, QStringList({"sky video FORWARD", "sky video BACKWARD"}));
}

TEST_F(ScreenSelectionTest, helpOpensTheConfiguredPage)
{
    platform::ui::LinkRecorder links;
    // Set after the editor has started, so the test passes only if the address is looked up when
    // help is asked for.
    services().settings().set(QStringLiteral("help_url"), QStringLiteral("https://help.example/start"));
    editor->onHelp();
    EXPECT_EQ(links.opened, QList<QUrl>({QUrl(QStringLiteral("https://help.example/start"))}));
}

TEST_F(ScreenSelectionTest, theLibraryHandsAChosenElementToTheEditor)
{
    // The three sidebars report to the same editor. The selection below goes through the sidebar's
    // delegate pointer rather than the editor itself, so it also exercises this wiring.
    EXPECT_EQ(editor->sidebar_elements->delegate, editor.get());
    EXPECT_EQ(editor->sidebar_adjustments->delegate, editor.get());
    EXPECT_EQ(editor->sidebar_lensblur->delegate, editor.get());
    // The catalogue's "Gull" lands on the canvas, selected.
    editor->sidebar_elements->delegate->selectCatalogueElement(200);
    ElementView* added = editor->selectedElement();
    // The checks below dereference the pointer, so the test has to stop here if nothing was
    // selected.
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->elementID, 200);
    EXPECT_TRUE(editor->elementViews().contains(added));
}

} // namespace
