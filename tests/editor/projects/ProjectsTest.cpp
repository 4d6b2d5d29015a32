// Opening projects in the running editor: packages written by the project
// library and opened through the tab bar's road (read on a worker, opened on
// the main queue) or handed over by the coordinator. The photo, sky mask,
// properties, prompt and layers come back in layer order, an image state of
// the project wins over its stored properties, the history is empty once the
// load has settled, and a save afterwards keeps what the package held.
// Records the editor cannot show are refused or detached, never saved over.
// A sky imported from the user's own picture comes back as it was imported.
// The project on the canvas is written before another photo or project
// takes its place (and never under another project's name); each road
// draws its photo with its own preset, and its first image step is undone
// to the look the road gave.
#include "ProjectFixture.h"

#include "app/KestruneManager.h"
#include "canvas/operations/ElementPlacement.h"
#include "catalogue/OEPreset.h"
#include "common/VersionTracker.h"
#include "platform/ui/DeviceIdiom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>

#include <cstdlib>

using namespace project_test;

namespace {

using platform::ui::DeviceIdiom;

// Same size and the same colour at every point of an 8 × 8 grid.
bool sameLook(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes, so the size test alone would let them through; the null
    // test makes an absent picture count as different. An expectation on a mask or photo that did
    // not come back therefore fails instead of passing on two empty images.
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            // The grid runs from edge to edge, with integer division in between. At a width of 640
            // the columns are 0, 91, 182, 273, 365, 456, 547 and 639, so the four corners are
            // included. A difference that lies wholly between these 64 points goes unnoticed,
            // which is enough for the plain test pictures but not for a pixel comparison.
            const QPoint p(gx * (a.width() - 1) / 7, gy * (a.height() - 1) / 7);
            // Building a QColor from a QRgb drops the alpha value, so only red, green and blue
            // have to agree. They must agree exactly; there is no tolerance for a lossy round
            // trip.
            if (QColor(a.pixel(p)).rgb() != QColor(b.pixel(p)).rgb())
                return false;
        }
    return true;
}

// The tests share one pattern. The editor is launched and real layers are added to obtain valid
// states, these are encoded into a PDLData and written as a package, the canvas is cleared, and
// the package is opened. Clearing in between is what proves that the layers seen afterwards came
// from the package and were not simply left standing.
class ProjectsTest : public ProjectTest {
protected:
    // Layers the editor really adds; their stored states are what a save keeps.
    QList<ElementState> addedStates(const QList<qint64>& identities)
    {
        // The states are taken from the store after the editor has placed the layers, so they
        // carry the IDs and indices the editor gave them. The layers also stay on the canvas, and
        // a test that wants them gone has to clear it itself.
        QList<ElementState> states;
        double x = 100;
        for (qint64 identity : identities) {
            ElementView* element = editor->addElement(identity, std::nullopt, x, 120);
            // A fatal assertion needs a function that returns void, so a layer that could not be
            // added is only noted here and left out of the list. The list can then be shorter than
            // the identities passed in, which is why tests that index into it may check its size
            // first.
            EXPECT_NE(element, nullptr) << identity;
            if (element)
                states << storedState(element);
            // The layers are spread out along one row: three identities are added at x 100, 190
            // and 280, each at y 120.
            x += 90;
        }
        return states;
    }

    // An image state like the editor's own, with other properties.
    ElementState imageStateWith(float brightness, qint64 index)
    {
        // This needs a launched editor that already holds an image state, because the result
        // starts as a copy of it. Only the id, the index and the brightness are changed; the other
        // properties are those of the canvas at the time of the call.
        EXPECT_TRUE(editor->imageState);
        ElementState state = *editor->imageState;
        // A fresh id keeps two states built from the same editor state distinct when both go into
        // one package.
        state.id = QUuid::createUuid();
        state.index = index;
        state.ip.brightness = brightness;
        return state;
    }

    // The canvas starts over on another photo, with no project open.
    void clearCanvas()
    {
        editor->setBaseImage(photo(300, 300, Qt::red, Qt::yellow), true, false, false);
        clock().runAll();
        // A fatal assertion in a helper leaves only the helper. If layers remain, the test is
        // marked as failed but still runs on after the call.
        ASSERT_TRUE(editor->elementViews().isEmpty());
    }

    void open(const QString& url)
    {
        // Opening only starts the work, so nothing can be checked until the clock has run the
        // queued and delayed steps. Afterwards the load has fully settled, including the late
        // steps that clear the history and set the view state. A test of the moments in between
        // has to call the editor directly and move the clock itself.
        editor->openDocumentAtURL(url);
        clock().runAll();
    }
};

TEST_F(ProjectsTest, aProjectWithAPromptGradingAMaskAndTwoElementsOpensWholeAndASaveKeepsItsPromptAndGrading)
{
    launch();
    const QList<ElementState> layers = addedStates({gull, swallows});
    ASSERT_EQ(layers.size(), 2);

    // The four properties are set to values that can be told apart, so a mixed-up field shows. The
    // prompt travels twice, inside the encoded properties and as the separate prompt of the
    // package, and both copies are read back after the save.
    OEImageProperties graded;
    graded.prompt = QStringLiteral("a harbour at dusk, long exposure");
    graded.brightness = 1.25f;
    graded.contrast = 1.4f;
    graded.vignette = 0.6f;
    PDLData data(photo(640, 480));
    data.maskImage = mask(640, 480);
    data.ipData = encoded(graded);
    data.stateData = encoded(layers);
    const QString url = writePackage(data, graded.prompt);
    clearCanvas();

    open(url);

    const QString name = QFileInfo(url).fileName();
    EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, name);
    EXPECT_EQ(SessionManager::shared().projectFilename, name);
    ASSERT_TRUE(core().image());
    EXPECT_TRUE(sameLook(core().image()->originalImage, data.photo));
    EXPECT_EQ(editor->imageView->image().size(), data.photo.size());
    EXPECT_EQ(canvasIDs(), QStringList({layers[0].ID, layers[1].ID}));
    const OEImageProperties live = currentProperties();
    EXPECT_EQ(live.prompt, graded.prompt);
    EXPECT_FLOAT_EQ(live.brightness, 1.25f);
    EXPECT_FLOAT_EQ(live.contrast, 1.4f);
    EXPECT_FLOAT_EQ(live.vignette, 0.6f);
    EXPECT_FLOAT_EQ(SessionManager::shared().imageProperties->brightness, 1.25f) << "handed to the session";
    EXPECT_TRUE(sameLook(core().maskImage(), data.maskImage));
    EXPECT_TRUE(sameLook(SessionManager::shared().maskImage, data.maskImage));

    // The load made this package the current project, so the save goes back into the same url and
    // no new name is created. Reading the package again tests what is on disk, not what the editor
    // still has in memory.
    ASSERT_EQ(editor->saveProject(), MainViewController::SaveResult::saved);
    EXPECT_EQ(readPrompt(url), graded.prompt);
    const std::shared_ptr<PDLData> saved = readPackage(url);
    ASSERT_TRUE(saved && saved->ipData && saved->stateData);
    const std::optional<OEImageProperties> savedProperties = OEImageProperties::fromBinaryPlist(*saved->ipData);
    ASSERT_TRUE(savedProperties);
    EXPECT_EQ(savedProperties->prompt, graded.prompt);
    EXPECT_FLOAT_EQ(savedProperties->brightness, 1.25f);
    EXPECT_FLOAT_EQ(savedProperties->contrast, 1.4f);
    EXPECT_FLOAT_EQ(savedProperties->vignette, 0.6f);
    const std::optional<ElementStateSet> savedStates = decodeElementStateSet(*saved->stateData);
    ASSERT_TRUE(savedStates);
    QStringList savedIDs;
    // The saved set can hold image states beside the layers, so the states are filtered by type
    // before their IDs are compared.
    for (const ElementState& state : *savedStates)
        if (state.stateType == StateType::element)
            savedIDs << state.ID;
    // Both lists are sorted because only the presence of the two layers is checked here. The layer
    // order is carried by the index in each state, not by the position in the decoded set.
    savedIDs.sort();
    QStringList expectedIDs = {layers[0].ID, layers[1].ID};
    expectedIDs.sort();
    EXPECT_EQ(savedIDs, expectedIDs);
    EXPECT_TRUE(sameLook(saved->maskImage, data.maskImage));
}

TEST_F(ProjectsTest, statesIndexedTwoZeroOneRebuildInIndexOrderAndMaskStatesAreOnlyLogged)
{
    launch();
    QList<ElementState> states = addedStates({gull, swallows, balloon});
    ASSERT_EQ(states.size(), 3);
    // The list order is gull, swallows, balloon, and the indices turn it into swallows (0),
    // balloon (1), gull (2). A load that followed the list order would fail the check on the
    // canvas, which expects the entries 1, 2, 0.
    states[0].index = 2;
    states[1].index = 0;
    states[2].index = 1;
    ElementState maskState = states[0];
    // The copy needs its own id and ID, or it would be the same layer as the gull a second time.
    // It keeps the gull's elementID, which is why the last expected log line names 200 again, this
    // time with state type 1.
    maskState.id = QUuid::createUuid();
    maskState.ID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    maskState.stateType = StateType::mask;
    maskState.index = 3;
    states << maskState;
    PDLData data(photo(400, 300));
    data.stateData = encoded(states);
    const QString url = writePackage(data);
    clearCanvas();
    // Adding the layers and clearing the canvas may have logged as well; emptying the log leaves
    // only the lines of this load to compare.
    logged().clear();

    open(url);

    EXPECT_EQ(canvasIDs(), QStringList({states[1].ID, states[2].ID, states[0].ID}));
    EXPECT_EQ(loggedLines(QStringLiteral("loadProject - element index ")),
              QStringList({QStringLiteral("loadProject - element index 0  e.stateType 0 elementID 202"),
                           QStringLiteral("loadProject - element index 1  e.stateType 0 elementID 206"),
                           QStringLiteral("loadProject - element index 2  e.stateType 0 elementID 200"),
                           QStringLiteral("loadProject - element index 3  e.stateType 1 elementID 200")}));
    // Adding a bool counts one for each element state, so the total must be the three layers. The
    // mask state is logged with the others but must not reach the store.
    int elementStates = 0;
    for (const ElementState& state : store().state) {
        EXPECT_NE(state.stateType, StateType::mask) << "a mask state is never rebuilt";
        elementStates += state.stateType == StateType::element;
    }
    EXPECT_EQ(elementStates, 3);
}

TEST_F(ProjectsTest, theLastImageStateInIndexOrderWinsOverTheStoredProperties)
{
    // The last row lists its states against their index order: brightness 0.5 with index 6 comes
    // first, 0.9 with index 4 second. Taking the last entry of the list would give 0.9, while the
    // last in index order gives the expected 0.5. The stored value of 1.3 differs from both, so
    // falling back to it would show too.
    struct Row {
        const char* name;
        QList<std::pair<float, qint64>> imageStates; // brightness, index
        float expected;
    };
    const Row rows[] = {
        {"no image state: the stored properties", {}, 1.3f},
        {"one image state", {{0.7f, 5}}, 0.7f},
        {"two image states: the higher index", {{0.5f, 6}, {0.9f, 4}}, 0.5f},
    };
    launch();
    // The layer states are taken once and reused for each row. They are plain values, so clearing
    // the canvas between the rows does not affect them.
    const QList<ElementState> layers = addedStates({gull});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OEImageProperties stored;
        stored.brightness = 1.3f;
        stored.prompt = QStringLiteral("stored");
        QList<ElementState> states = layers;
        for (const auto& [brightness, index] : row.imageStates)
            states << imageStateWith(brightness, index);
        PDLData data(photo(400, 300));
        data.ipData = encoded(stored);
        data.stateData = encoded(states);
        const QString url = writePackage(data);
        clearCanvas();

        open(url);

        EXPECT_FLOAT_EQ(currentProperties().brightness, row.expected);
        EXPECT_FLOAT_EQ(SessionManager::shared().imageProperties->brightness, row.expected);
        EXPECT_EQ(editor->elementViews().size(), 1);
        // Without an image state in the package there is nothing to compare the editor's own state
        // with, so that row checks only the live properties and the session.
        if (!row.imageStates.isEmpty()) {
            EXPECT_FLOAT_EQ(editor->imageState->ip.brightness, row.expected) << "the editor's image state";
        }
    }
}

TEST_F(ProjectsTest, theLoadEndsWithAnEmptyHistoryAndTheStartStateOfTheIdiom)
{
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        MainViewState afterLoad;
    };
    const Row rows[] = {
        {"tablet", DeviceIdiom::pad, MainViewState::adjustMode},
        {"phone", DeviceIdiom::phone, MainViewState::sceneMode},
    };
    // Each row is a complete run: the idiom is overridden before the editor is launched, the
    // override lasts until the end of the loop body, and the program is restarted at the end so
    // that the next idiom starts from a new editor.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        launch();
        const QList<ElementState> layers = addedStates({gull, swallows});
        PDLData data(photo(400, 300));
        data.stateData = encoded(layers);
        const QString url = writePackage(data);
        clearCanvas();

        editor->openDocumentAtURL(url);
        // The package is read, the photo installed and the layers rebuilt.
        clock().runPending();
        // The later moments are measured from here, when the layers are back but the delayed steps
        // of the load are still to come.
        const double loaded = clock().now();
        ASSERT_EQ(editor->elementViews().size(), 2);
        // Steps recorded before the load settles are dropped with the stacks.
        editor->setViewState(MainViewState::skyMode);
        // Two recorded steps and one undo leave one entry on each stack, so the check further down
        // proves that both the undo and the redo side are emptied. The sky mode set just before is
        // neither of the two expected end states, so the change of state is visible for both
        // idioms.
        editor->recordImageState();
        editor->recordImageState();
        editor->onUndo();
        ASSERT_EQ(store().undoStack.size(), 1);
        ASSERT_EQ(store().redoStack.size(), 1);

        // The settling step is pinned from both sides: the clock stops a microsecond before 0.2
        // seconds, where nothing may have changed, and then moves two microseconds to just after
        // it.
        clock().advance(0.2 - 1e-6);
        EXPECT_EQ(editor->viewState, MainViewState::skyMode);
        EXPECT_EQ(store().undoStack.size(), 1);
        clock().advance(2e-6);
        EXPECT_EQ(editor->viewState, row.afterLoad);
        EXPECT_TRUE(store().undoStack.isEmpty());
        EXPECT_TRUE(store().redoStack.isEmpty());

        // The photo's installation ends every idiom in the adjustments.
        clock().advance(0.77 - (clock().now() - loaded) - 1e-6);
        EXPECT_EQ(editor->viewState, row.afterLoad);
        // By now 0.769999 seconds have passed since the layers came back: 0.200001 from the first
        // two steps and the remaining 0.569998 from the last one. Two more microseconds cross
        // 0.77. For the phone this is a real change from the scene mode to the adjustments; for
        // the tablet the state is the same before and after.
        clock().advance(2e-6);
        EXPECT_EQ(editor->viewState, MainViewState::adjustMode);
        restartProgram();
    }
}

TEST_F(ProjectsTest, anUnreadablePackageChangesNothing)
{
    launch();
    const QList<ElementState> layers = addedStates({gull});
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    // The open project, which is saved before anything else opens.
    const QString current = QFileInfo(writePackage(PDLData(photo(320, 240)))).fileName();
    // The library and the session each hold the name of the open project, and both are set here so
    // that the test can show that a failed open leaves both alone.
    library.currentDocName = current;
    SessionManager::shared().projectFilename = library.currentDocName;
    clock().runAll();

    const QString broken = library.getDocURL(QStringLiteral("Vistaloom_BROKEN.vlm"));
    ASSERT_TRUE(QDir().mkpath(broken));
    // The folder exists and both files begin like a binary property list, so this row fails while
    // decoding. The second row fails earlier, because its package does not exist at all.
    for (const char* file : {"photo.data", "photo.metadata"}) {
        QFile garbage(broken + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("bplist00 this is not an archive");
    }
    const QString rows[] = {broken, library.getDocURL(QStringLiteral("Vistaloom_MISSING.vlm"))};
    for (const QString& url : rows) {
        SCOPED_TRACE(url.toStdString());
        const std::shared_ptr<OEImage> base = core().image();
        const QImage shown = editor->imageView->image();
        const QStringList ids = canvasIDs();
        const qsizetype stored = store().state.size();

        open(url);

        EXPECT_EQ(core().image(), base);
        // Equal cache keys mean that the view still holds the very same image data. Comparing
        // pixels would also pass if the picture had been replaced by an equal one.
        EXPECT_EQ(editor->imageView->image().cacheKey(), shown.cacheKey());
        EXPECT_EQ(canvasIDs(), ids);
        EXPECT_EQ(store().state.size(), stored);
        EXPECT_EQ(library.currentDocName, current);
        EXPECT_EQ(SessionManager::shared().projectFilename, current);
        // A package that cannot be read at all is passed over in silence. This differs from a
        // record that can be read but has no photo, which raises an alert.
        EXPECT_TRUE(alertTexts().isEmpty());
    }
}

TEST_F(ProjectsTest, theCoordinatorHandsARecordToTheEditor)
{
    // This road skips reading by url: the record is already in memory and carries no url, so the
    // session's project name has to come from the name the library calls current.
    launch();
    const QList<ElementState> layers = addedStates({gull, swallows});
    OEImageProperties graded;
    graded.saturation = 0.4f;
    auto data = std::make_shared<PDLData>(photo(500, 250));
    data->ipData = encoded(graded);
    data->stateData = encoded(layers);
    const QString url = writePackage(*data);
    clearCanvas();

    // The callers name the package current, then hand over its record.
    DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(url).fileName();
    KestruneManager::shared().loadProjectWithData(*readPackage(url));
    clock().runAll();

    EXPECT_EQ(canvasIDs(), QStringList({layers[0].ID, layers[1].ID}));
    EXPECT_FLOAT_EQ(currentProperties().saturation, 0.4f);
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(url).fileName());
}

TEST_F(ProjectsTest, aRecordWithoutAPhotoIsRefusedAndChangesNothing)
{
    enum class Road { coordinator, package };
    struct Row {
        const char* name;
        Road road;
    };
    const Row rows[] = {
        {"a record handed to the coordinator", Road::coordinator},
        {"a package whose photo is missing", Road::package},
    };
    launch();
    const QList<ElementState> layers = addedStates({gull});
    PDLData stranger(photo(200, 100));
    // The record has layers and a sky mask but no photo. If any of them were applied before the
    // photo is checked, the canvas, the store or the mask would show it.
    stranger.stateData = encoded(addedStates({swallows, balloon}));
    stranger.photo = QImage();
    stranger.maskImage = mask(200, 100);
    // Producing the stranger's states put swallows and a balloon on the canvas. They are removed
    // and the store is reset, so that exactly one layer and one stored state remain once the gull
    // is restored; the later check for a store size of 1 depends on this.
    editor->removeAllElements();
    store().reset();
    // The open project: one layer on its photo.
    editor->restoreElement(layers[0]);
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QString open = QFileInfo(writePackage(PDLData(photo(320, 240)))).fileName();
    library.currentDocName = open;
    SessionManager::shared().projectFilename = library.currentDocName;
    SessionManager::shared().save();
    clock().runAll();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<OEImage> base = core().image();
        const QImage skyMask = core().maskImage();
        // Alerts add up over the rows, so each row compares with the count before it and expects
        // exactly one more.
        const int alerts = alertTexts().size();
        switch (row.road) {
        case Road::coordinator:
            // On this road the caller has already named another project current before the record
            // is refused. The check below therefore also requires that the refusal puts the name
            // of the open project back.
            library.currentDocName = QStringLiteral("Vistaloom_OTHER.vlm");
            KestruneManager::shared().loadProjectWithData(stranger);
            break;
        case Road::package:
            editor->openDocumentAtURL(writePackage(stranger));
            break;
        }
        clock().runAll();

        EXPECT_EQ(core().image(), base);
        EXPECT_EQ(core().maskImage().cacheKey(), skyMask.cacheKey());
        EXPECT_EQ(canvasIDs(), QStringList({layers[0].ID}));
        EXPECT_EQ(store().state.size(), 1);
        EXPECT_EQ(library.currentDocName, open);
        EXPECT_EQ(SessionManager::shared().projectFilename, open);
        ASSERT_EQ(alertTexts().size(), alerts + 1);
        EXPECT_EQ(alertTexts().last(), QStringLiteral("The project could not be opened."));
    }
}

TEST_F(ProjectsTest, unreadableLayersOrPropertiesAreReportedAndTheNextSaveMakesANewProject)
{
    // Each row damages one part and keeps the other readable. With bad layers the stored
    // brightness of 1.3 still arrives and no layer is shown; with bad properties the one layer is
    // shown and the brightness is the default of 1.
    struct Row {
        const char* name;
        bool badStates;
        bool badProperties;
        int layersShown;
        float brightness;
    };
    const Row rows[] = {
        {"layers that cannot be read", true, false, 0, 1.3f},
        {"properties that cannot be read", false, true, 1, 1.f},
    };
    launch();
    const QList<ElementState> layers = addedStates({gull});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OEImageProperties stored;
        stored.brightness = 1.3f;
        PDLData data(photo(400, 300));
        data.ipData = row.badProperties ? QByteArray("bplist00 not properties") : encoded(stored);
        data.stateData = row.badStates ? QByteArray("<plist>not a set</plist>") : encoded(layers);
        const QString url = writePackage(data);
        clearCanvas();
        const int alerts = alertTexts().size();

        open(url);

        // What could be read is shown.
        EXPECT_EQ(editor->elementViews().size(), row.layersShown);
        EXPECT_FLOAT_EQ(currentProperties().brightness, row.brightness);
        ASSERT_EQ(alertTexts().size(), alerts + 1);
        EXPECT_EQ(alertTexts().last(), QStringLiteral("Some parts of this project could not be read."));
        // The canvas belongs to no package any more.
        EXPECT_FALSE(DocumentManager::sharedDocumentManager().currentDocName);
        EXPECT_FALSE(SessionManager::shared().projectFilename);

        ASSERT_EQ(editor->saveProject(), MainViewController::SaveResult::saved);
        const std::optional<QString> created = DocumentManager::sharedDocumentManager().currentDocName;
        ASSERT_TRUE(created);
        EXPECT_NE(*created, QFileInfo(url).fileName());
        EXPECT_EQ(SessionManager::shared().projectFilename, created);
        const std::shared_ptr<PDLData> kept = readPackage(url);
        ASSERT_TRUE(kept);
        // The raw bytes are compared, not decoded values, since one of the two parts cannot be
        // decoded.
        EXPECT_EQ(kept->ipData, data.ipData) << "the package keeps what it held";
        EXPECT_EQ(kept->stateData, data.stateData);
        ASSERT_TRUE(readPackage(DocumentManager::sharedDocumentManager().getDocURL(*created)));
    }
}

} // namespace

namespace {

// Edits of the open project are saved before another photo or project
// takes the canvas, whichever road brings it (tab bar, file, drop).
TEST_F(ProjectsTest, theOpenProjectIsSavedBeforeAnotherPhotoOrProjectReplacesIt)
{
    launch();
    // Each road gets the url of a second project, but only the roads that open a project use it;
    // the photo roads ignore it.
    struct Road {
        const char* name;
        std::function<void(MainViewController&, const QString& otherURL)> replace;
    };
    const QList<Road> roads = {
        {"a photo from the tab bar",
         [](MainViewController& e, const QString&) { e.singleImageSelectedNew(photo(200, 200), {}, false); }},
        {"a photo from the picker",
         [](MainViewController& e, const QString&) { e.singleImageSelected(photo(200, 200), {}, false); }},
        {"a dropped photo",
         [](MainViewController& e, const QString&) { e.createProjectFromDroppedPicture(photo(200, 200)); }},
        {"another project", [](MainViewController& e, const QString& other) { e.openDocumentAtURL(other); }},
        {"another project from the projects browser",
         [](MainViewController& e, const QString& other) {
             // The browser reads the package, names it current and hands its record over.
             const std::shared_ptr<PDLData> record = readPackage(other);
             ASSERT_TRUE(record);
             // The current name already points at the other project when the editor is asked to
             // open it. The outgoing canvas must still be saved under its own name, so the save
             // cannot go by the library's current name at that moment.
             DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(other).fileName();
             e.openDocument(*record);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        OEImageProperties first;
        first.brightness = 1.0f;
        PDLData data(photo(320, 240));
        data.ipData = encoded(first);
        const QString url = writePackage(data, QStringLiteral("first"));
        const QString other = writePackage(PDLData(photo(300, 200)), QStringLiteral("second"));
        // The rows share one editor, so each begins by opening a new package of its own. That open
        // also replaces whatever the previous road left on the canvas.
        open(url);
        ASSERT_EQ(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(url).fileName());

        // An edit that nothing has saved yet.
        core().image()->ip->brightness = 1.6f;
        // The brightness is changed and drawn but not recorded as a step or saved. The package
        // still holds 1.0, so finding 1.6 in it afterwards proves that the replacement itself
        // triggered the save.
        editor->renderImage();
        road.replace(*editor, other);
        clock().runAll();

        const std::shared_ptr<PDLData> saved = readPackage(url);
        ASSERT_TRUE(saved && saved->ipData);
        const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*saved->ipData);
        ASSERT_TRUE(properties);
        EXPECT_FLOAT_EQ(properties->brightness, 1.6f) << "the edit was dropped";
        // Without this check a road that did nothing but save would pass as well.
        EXPECT_NE(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(url).fileName())
            << "the canvas was not replaced";
    }
}

} // namespace

namespace {

// What a layer shows of itself beyond its picture.
struct ImportedLayerLook {
    // The flag and the view are kept apart, because a layer may be marked as having no reflection
    // or shadow and still have been given a view for it on rebuilding.
    bool hasReflection = false;
    bool reflectionView = false;
    bool hasShadow = false;
    bool shadowView = false;
    bool enableShadow = false;
    OEElementProperties ep;
    QRectF frame;
};

ImportedLayerLook importedLayerLook(const ElementView& layer)
{
    // The values are listed in the order of the struct's fields and must be kept in step with
    // them. The properties are copied out of the layer, so the result stays valid after the layer
    // is destroyed by a restart or by another project.
    return {layer.hasReflection, layer.reflectionView != nullptr, layer.hasShadow, layer.shadowView != nullptr,
            layer.enableShadow(), *layer.ep, layer.frame()};
}

// A sky of the user's own: blue above, a bright band at its foot, so that a
// mirrored or shadowed copy of it shows on the photo below.
QImage importedSkyPicture()
{
    // The bright band fills the lowest fifth, rows 480 to 599, and covers the end of the gradient.
    QImage picture(1600, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient fall(0, 0, 0, 600);
    fall.setColorAt(0, QColor(20, 60, 170));
    fall.setColorAt(1, QColor(120, 170, 235));
    painter.fillRect(picture.rect(), fall);
    painter.fillRect(QRect(0, 480, 1600, 120), QColor(250, 200, 90));
    return picture;
}

// A sky imported from the user's own picture is rebuilt as it was imported,
// whether a project or the session brings it back: saving and reopening
// leave the canvas as it was.
TEST_F(ProjectsTest, anImportedOrCatalogueLayerComesBackExactlyAsItWasPlaced)
{
    struct Road {
        const char* name;
        bool restart;
    };
    const Road roads[] = {
        {"its project opened again", false},
        {"the next start of the program", true},
    };
    enum class Way { importedSky, importedPicture, catalogue };
    struct Kind {
        const char* name;
        Way way;
        qint64 identity;
    };
    const Kind kinds[] = {
        {"an imported sky", Way::importedSky, element_placement::IMPORT_SKY_ID},
        {"an imported picture", Way::importedPicture, element_placement::IMPORT_ELEMENT_ID},
        {"a catalogue balloon", Way::catalogue, 207},
    };
    // Three kinds of layer on two roads give six runs, each with its own launch and a restart at
    // its end.
    for (const Kind& kind : kinds)
    for (const Road& road : roads) {
        SCOPED_TRACE(std::string(kind.name) + ", " + road.name);
        VersionTracker::shared().track();
        launch();
        editor->setBaseImage(photo(640, 480), true, false, false);
        clock().runAll();
        if (kind.way == Way::importedSky)
            editor->addImportedSky(importedSkyPicture());
        else if (kind.way == Way::importedPicture)
            editor->addImportedElement(importedSkyPicture(), false);
        else
            ASSERT_TRUE(editor->addElement(kind.identity, std::nullopt, 200, 150));
        clock().runAll();
        ASSERT_EQ(editor->elementViews().size(), 1);
        const ImportedLayerLook before = importedLayerLook(*editor->elementViews().first());
        // The catalogue balloon is left out here because it may have a shadow or reflection of its
        // own; for it only the comparison of before and after counts.
        if (kind.way != Way::catalogue) {
            // An import has no reflection or shadow of its own.
            EXPECT_FALSE(before.hasReflection);
            EXPECT_FALSE(before.hasShadow);
        }
        const std::optional<QImage> canvasBefore = editor->flattenedImage();
        ASSERT_TRUE(canvasBefore);
        ASSERT_EQ(editor->saveNewProject(), MainViewController::SaveResult::saved);
        ASSERT_TRUE(SessionManager::shared().projectFilename);
        const QString url = DocumentManager::sharedDocumentManager().getDocURL(*SessionManager::shared().projectFilename);

        // The restart road opens no url: the layer must come back from the session alone. The
        // other road goes through the package.
        if (road.restart) {
            restartProgram();
            launch();
        } else {
            // Another project in between, then this one again.
            open(writePackage(PDLData(photo(300, 300, Qt::red, Qt::yellow))));
            // The project in between is necessary. Opening the project that is already on the
            // canvas keeps the canvas as it is, so nothing would be rebuilt and the comparison
            // would prove nothing.
            ASSERT_TRUE(editor->elementViews().isEmpty());
            open(url);
        }

        ASSERT_EQ(editor->elementViews().size(), 1);
        ElementView* sky = editor->elementViews().first();
        EXPECT_EQ(sky->elementID, kind.identity);
        const ImportedLayerLook after = importedLayerLook(*sky);
        EXPECT_EQ(after.hasReflection, before.hasReflection);
        EXPECT_EQ(after.reflectionView, before.reflectionView) << "a reflection it never had";
        EXPECT_EQ(after.hasShadow, before.hasShadow);
        EXPECT_EQ(after.shadowView, before.shadowView) << "a shadow it never had";
        EXPECT_EQ(after.enableShadow, before.enableShadow);
        EXPECT_TRUE(after.ep == before.ep);
        EXPECT_EQ(after.frame, before.frame);
        const std::optional<QImage> canvasAfter = editor->flattenedImage();
        ASSERT_TRUE(canvasAfter);
        ASSERT_EQ(canvasAfter->size(), canvasBefore->size());
        // Every second pixel in both directions is compared, with a small allowance for rounding:
        // channel differences of 3, 2 and 1 add up to 6 and pass, while 3, 2 and 2 make 7 and
        // count. Not one sampled pixel may exceed it.
        int differing = 0;
        for (int y = 0; y < canvasBefore->height(); y += 2)
            for (int x = 0; x < canvasBefore->width(); x += 2) {
                const QColor a = canvasBefore->pixelColor(x, y), b = canvasAfter->pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 6)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "the reopened canvas differs from the saved one";
        restartProgram();
    }
}

} // namespace

namespace {

// A new photo belongs to no project until its own is written: a project
// opened in that moment does not save the new photo over the one before.
TEST_F(ProjectsTest, aNewPhotoNotYetSavedIsNotWrittenIntoTheProjectThatWasOpen)
{
    struct Road {
        const char* name;
        std::function<void(MainViewController&)> take;
    };
    const Road roads[] = {
        {"a picked photo",
         [](MainViewController& e) { e.singleImageSelectedNew(photo(200, 200, Qt::red, Qt::yellow), {}, false); }},
        {"a dropped picture",
         [](MainViewController& e) { e.createProjectFromDroppedPicture(photo(200, 200, Qt::red, Qt::yellow)); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        VersionTracker::shared().track();
        launch();
        const QString url = writePackage(PDLData(photo(320, 240)), QStringLiteral("first"));
        const QString other = writePackage(PDLData(photo(300, 200)), QStringLiteral("second"));
        open(url);
        ASSERT_EQ(SessionManager::shared().projectFilename, QFileInfo(url).fileName());
        const QDir library = QFileInfo(url).dir();
        // The count is taken after both packages have been written, so any further entry at the
        // end must come from the roads under test.
        const qsizetype projects = library.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).size();

        // The clock is deliberately not run after this call. Running it would let the new photo's
        // own project be written, and the moment this test is about would be over.
        road.take(*editor);
        // Before the new photo's project is written, the browser opens another.
        const std::shared_ptr<PDLData> record = readPackage(other);
        ASSERT_TRUE(record);
        DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(other).fileName();
        editor->openDocument(*record);
        clock().runAll();

        const std::shared_ptr<PDLData> first = readPackage(url);
        ASSERT_TRUE(first);
        // The sizes tell the photos apart: the first project holds 320 by 240, the new photo is
        // 200 by 200.
        EXPECT_EQ(first->photo.size(), QSize(320, 240)) << "the new photo was written into the project that was open";
        EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(other).fileName());
        EXPECT_EQ(library.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).size(), projects)
            << "the project opened meanwhile was written again as a new one";
        restartProgram();
    }
}

} // namespace

namespace {

// A preset chosen first thing on a new photo, an opened project or the
// session of the last run is taken back by Undo to the look that road gave
// the photo, and each road draws its photo with its own preset, not with the
// preset the canvas had before.
TEST_F(ProjectsTest, theFirstPresetOnANewPhotoOrAnOpenedProjectIsUndoneToItsOwnLook)
{
    constexpr qint64 noir = 14;
    constexpr qint64 sepia = 12;
    enum class Road { newPhoto, projectProperties, projectImageState, nextStart };
    struct Row {
        const char* name;
        Road road;
        // These two are the look the road itself gives the photo, which Undo must return to. They
        // are not the look of the canvas before the road, which is noir in each row.
        qint64 presetBefore;
        float brightnessBefore;
    };
    const Row rows[] = {
        {"a new photo", Road::newPhoto, 0, 1.f},
        {"a project with stored properties only", Road::projectProperties, sepia, 1.2f},
        {"a project with an image state", Road::projectImageState, sepia, 1.2f},
        {"the session of the last run", Road::nextStart, sepia, 1.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VersionTracker::shared().track();
        launch();
        // The canvas shows the black-and-white look before the road is taken.
        editor->setBaseImage(photo(400, 300), true, false, false);
        clock().runAll();
        // The preset lives in two places, the id in the image properties and the preset the core
        // draws with. Both are set here, and both are checked after the undo, since one could be
        // taken back without the other.
        core().image()->ip->presetID = noir;
        core().selectPreset(noir);
        editor->recordImageState();

        OEImageProperties graded;
        graded.presetID = sepia;
        graded.brightness = 1.2f;
        switch (row.road) {
        case Road::newPhoto:
            editor->singleImageSelectedNew(photo(320, 240, Qt::red, Qt::yellow), {}, false);
            clock().runAll();
            break;
        case Road::projectProperties:
        // Both project roads store the same graded properties. The second adds an image state
        // whose properties are replaced as a whole by the graded ones, so the two rows expect the
        // same look though it arrives by different ways.
        case Road::projectImageState: {
            PDLData data(photo(320, 240, Qt::red, Qt::yellow));
            data.ipData = encoded(graded);
            if (row.road == Road::projectImageState) {
                ElementState state = imageStateWith(1.2f, 0);
                state.ip = graded;
                data.stateData = encoded(QList<ElementState>{state});
            }
            open(writePackage(data));
            break;
        }
        case Road::nextStart:
            core().image()->ip->presetID = sepia;
            core().image()->ip->brightness = 1.2f;
            // The step is recorded and the clock run to its end before the restart, so that
            // pending work is finished and the next start has the sepia look to restore.
            editor->recordImageState();
            clock().runAll();
            restartProgram();
            launch();
            break;
        }
        ASSERT_TRUE(core().preset);
        EXPECT_EQ(core().preset->presetID, row.presetBefore) << "drawn with another photo's preset";

        core().image()->ip->presetID = noir;
        core().selectPreset(noir);
        // This is the first step recorded after the road, so a single undo must land on the look
        // the road gave. If the road had left no starting state of its own, Undo would have
        // nothing right to return to and could bring back the earlier canvas.
        editor->recordImageState();
        editor->onUndo();
        clock().runAll();

        EXPECT_EQ(currentProperties().presetID, row.presetBefore);
        EXPECT_FLOAT_EQ(currentProperties().brightness, row.brightnessBefore);
        ASSERT_TRUE(core().preset);
        EXPECT_EQ(core().preset->presetID, row.presetBefore) << "the preset's look stayed after Undo";
        int imageStates = 0;
        for (const ElementState& state : store().state)
            imageStates += state.stateType == StateType::image;
        EXPECT_EQ(imageStates, 1) << "the store holds one image state";
        restartProgram();
    }
}

} // namespace

namespace {

// The project on the canvas chosen again from the browser: the record the
// browser read is older than the canvas, so the canvas stays and is written
// into its project.
TEST_F(ProjectsTest, theOpenProjectChosenAgainKeepsTheCanvasAndWritesItsEdits)
{
    launch();
    OEImageProperties first;
    first.brightness = 1.0f;
    PDLData data(photo(320, 240));
    data.ipData = encoded(first);
    const QString url = writePackage(data);
    open(url);
    core().image()->ip->brightness = 1.6f;
    editor->renderImage();
    // Holding the shared pointer keeps the image alive, so an equal pointer later really means the
    // same object and not a new one at a reused address.
    const std::shared_ptr<OEImage> shown = core().image();

    // The record is read before the edit has been saved, so it still says 1.0 while the canvas is
    // at 1.6. Loading it would throw the edit away.
    const std::shared_ptr<PDLData> record = readPackage(url);
    ASSERT_TRUE(record);
    DocumentManager::sharedDocumentManager().currentDocName = QFileInfo(url).fileName();
    editor->openDocument(*record);
    clock().runAll();

    EXPECT_EQ(core().image(), shown) << "the canvas was replaced by the older record";
    EXPECT_FLOAT_EQ(currentProperties().brightness, 1.6f);
    // A second read is needed because the first record is a copy from before the save. It must now
    // hold 1.6, which shows that choosing the open project again writes the canvas out even though
    // nothing replaces it.
    const std::shared_ptr<PDLData> saved = readPackage(url);
    ASSERT_TRUE(saved && saved->ipData);
    const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*saved->ipData);
    ASSERT_TRUE(properties);
    EXPECT_FLOAT_EQ(properties->brightness, 1.6f) << "the edit was not written into its project";
    EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(url).fileName());
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(url).fileName());
}

} // namespace
