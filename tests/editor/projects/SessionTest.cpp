// The last session coming back when the program starts again: a first run
// of the editor leaves its photo, layers, properties, sky mask and project
// name in the session store; a second editor over the same folders and user
// defaults puts them back in three stages on the virtual clock, layers in
// index order, with an empty history at the end. A stored mask is used only
// when it has the photo's shape; a session whose photo cannot be read starts
// as a first launch. The newest grading comes back even when the stored
// element set holds an older image state.
#include "ProjectFixture.h"
#include "support/ImageProbes.h"

#include "common/VersionTracker.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

using namespace project_test;

namespace {

using platform::ui::DeviceIdiom;

TEST(SessionMaskRule, aStoredMaskIsUsedWhenItsAspectRatioIsWithinAThirtiethOfThePhotos)
{
    struct Row {
        const char* name;
        QSizeF mask;
        QSizeF photo;
        bool used;
    };
    const Row rows[] = {
        {"the photo's own shape", {1600, 900}, {3200, 1800}, true},
        {"within 0.0333 (1.7534 on 1.7778)", {640, 365}, {640, 360}, true},
        {"just outside (1.7441 on 1.7778)", {640, 366.95}, {640, 360}, false},
        {"4:3 on 16:9", {640, 480}, {640, 360}, false},
        {"16:9 on 4:3", {640, 360}, {640, 480}, false},
        {"an empty mask counts as square", {0, 300}, {300, 300}, true},
        {"an empty mask on a wide photo", {0, 300}, {600, 300}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MainViewController::sessionMaskFitsPhoto(row.mask, row.photo), row.used);
    }
}

TEST(StateOrder, statesSortByIndexAloneAndKeepTheSetsOrderForEqualIndexes)
{
    ElementStateSet set;
    const qint64 indexes[] = {2, 0, 1, 1, 0, 2, 5};
    for (qint64 index : indexes) {
        ElementState state;
        state.id = QUuid::createUuid();
        state.index = index;
        set.insert(state.id, state);
    }
    // The set's own order, and where each state stands in it.
    QList<QUuid> setOrder;
    for (const ElementState& state : set)
        setOrder << state.id;

    const QList<ElementState> ordered = MainViewController::statesInIndexOrder(set);
    ASSERT_EQ(ordered.size(), set.size());
    for (int i = 1; i < ordered.size(); ++i) {
        ASSERT_LE(ordered[i - 1].index, ordered[i].index);
        if (ordered[i - 1].index == ordered[i].index) {
            EXPECT_LT(setOrder.indexOf(ordered[i - 1].id), setOrder.indexOf(ordered[i].id));
        }
    }
}

class SessionTest : public ProjectTest {
protected:
    // The editor made and shown; its start-up's delayed steps still wait.
    MainViewController& start()
    {
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        return *editor;
    }

    struct EarlierRun {
        QImage photo;
        QList<ElementState> layers; // in the order they were added
    };

    // A first run of the program: a new photo, three layers, graded photo
    // properties, a painted sky mask and an open project, all kept by the
    // session store as the editor keeps them.
    EarlierRun storeEarlierRun(const QImage& photo, const QImage& skyMask, std::optional<QString> projectName)
    {
        VersionTracker::shared().track();
        launch();
        editor->setBaseImage(photo, true, false, false);
        clock().runAll();
        EarlierRun run{photo, {}};
        double x = 90;
        for (qint64 identity : {gull, swallows, balloon}) {
            ElementView* element = editor->addElement(identity, std::nullopt, x, 100);
            EXPECT_NE(element, nullptr);
            if (element)
                run.layers << storedState(element);
            x += 80;
        }
        const std::shared_ptr<OEImage> base = core().image();
        base->ip->brightness = 1.3f;
        base->ip->prompt = QStringLiteral("fishing boats");
        editor->recordImageState();
        SessionManager& session = SessionManager::shared();
        if (!skyMask.isNull()) {
            session.maskImage = skyMask;
            session.saveMask();
        }
        session.projectFilename = projectName;
        session.save();
        clock().runAll();
        restartProgram();
        return run;
    }

    // Rewrites the layer indexes of the stored session.
    void reindexStoredLayers(const QHash<QString, qint64>& indexByID)
    {
        SessionManager& session = SessionManager::shared();
        session.initSession();
        session.loadSession();
        for (ElementState& state : session.elements)
            if (indexByID.contains(state.ID))
                state.index = indexByID.value(state.ID);
        session.save();
        restartProgram();
    }
};

TEST_F(SessionTest, aRestartPutsTheSessionBackInThreeStagesWithTheLayersInIndexOrder)
{
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        MainViewState afterLayers;
    };
    const Row rows[] = {
        {"tablet", DeviceIdiom::pad, MainViewState::adjustMode},
        {"phone", DeviceIdiom::phone, MainViewState::sceneMode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        const QString project = QStringLiteral("Vistaloom_HARBOUR.vlm");
        const EarlierRun run = storeEarlierRun(photo(640, 360), mask(640, 360), project);
        ASSERT_EQ(run.layers.size(), 3);
        // Indexes 2, 0, 1 for the layers in the order they were added.
        reindexStoredLayers({{run.layers[0].ID, 2}, {run.layers[1].ID, 0}, {run.layers[2].ID, 1}});

        start();
        const double t0 = clock().now();
        // At once: the project name, the properties and the mask.
        EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, project);
        EXPECT_FLOAT_EQ(currentProperties().brightness, 1.3f);
        EXPECT_EQ(currentProperties().prompt, QStringLiteral("fishing boats"));
        ASSERT_TRUE(editor->imageState);
        EXPECT_FLOAT_EQ(editor->imageState->ip.brightness, 1.3f);
        EXPECT_EQ(store().undoStack.size(), 1) << "the restored properties are one image step for now";
        EXPECT_EQ(core().maskImage().size(), QSize(640, 360));
        EXPECT_TRUE(editor->elementViews().isEmpty());

        // The next turn: the photo shows, the history is empty.
        clock().runPending();
        EXPECT_EQ(editor->imageView->image().size(), QSize(640, 360));
        EXPECT_FALSE(editor->imageView->isHidden());
        EXPECT_TRUE(store().undoStack.isEmpty());
        EXPECT_TRUE(store().redoStack.isEmpty());

        // 0.3 s: the layers, in index order, the start state, no history.
        editor->setViewState(MainViewState::skyMode);
        clock().advance(0.3 - 1e-6);
        EXPECT_TRUE(editor->elementViews().isEmpty());
        EXPECT_EQ(editor->viewState, MainViewState::skyMode);
        clock().advance(2e-6);
        EXPECT_EQ(canvasIDs(), QStringList({run.layers[1].ID, run.layers[2].ID, run.layers[0].ID}));
        EXPECT_EQ(editor->viewState, row.afterLayers);
        EXPECT_TRUE(store().undoStack.isEmpty());
        EXPECT_TRUE(store().redoStack.isEmpty());
        EXPECT_FLOAT_EQ(currentProperties().brightness, 1.3f);

        // The photo's installation then opens the adjustments on every idiom.
        clock().advance(0.77 - (clock().now() - t0) - 1e-6);
        EXPECT_EQ(editor->viewState, row.afterLayers);
        clock().advance(2e-6);
        EXPECT_EQ(editor->viewState, MainViewState::adjustMode);
        clock().runAll();
        EXPECT_EQ(editor->elementViews().size(), 3);
        restartProgram();
    }
}

TEST_F(SessionTest, aStoredMaskComesBackOnlyWhenItHasThePhotosShape)
{
    struct Row {
        const char* name;
        QSize mask;
        bool used;
    };
    const Row rows[] = {
        {"a mask of the photo's shape", {640, 360}, true},
        {"a mask within 0.0333", {640, 365}, true},
        {"a 4:3 mask on a 16:9 photo", {640, 480}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        storeEarlierRun(photo(640, 360), mask(row.mask.width(), row.mask.height()), QStringLiteral("P.vlm"));

        start();

        if (row.used) {
            EXPECT_EQ(core().maskImage().size(), row.mask);
        } else {
            EXPECT_EQ(core().maskImage().cacheKey(), KestruneCore::blankMaskImage().cacheKey());
        }
        clock().runAll();
        EXPECT_EQ(editor->elementViews().size(), 3) << "the rest comes back either way";
        restartProgram();
    }
}

TEST_F(SessionTest, withoutAProjectNameTheAlertLineIsWrittenAndTheRestComesBack)
{
    const EarlierRun run = storeEarlierRun(photo(500, 400), QImage(), std::nullopt);
    DocumentManager::sharedDocumentManager().currentDocName.reset();
    logged().clear();

    start();
    clock().runAll();

    EXPECT_EQ(loggedLines(QStringLiteral("restoreSession")),
              QStringList({QStringLiteral("restoreSession projectFilename == nil  ************* ALERT *************")}));
    EXPECT_FALSE(DocumentManager::sharedDocumentManager().currentDocName);
    EXPECT_EQ(editor->elementViews().size(), run.layers.size());
    EXPECT_FLOAT_EQ(currentProperties().brightness, 1.3f);
    EXPECT_EQ(editor->imageView->image().size(), QSize(500, 400));
}

// The stored set is written only when a layer changes, the properties on
// every image step: after a layer came and went, the set keeps the image
// state of that moment while later gradings reach the properties alone.
TEST_F(SessionTest, theLastGradingComesBackWhenTheStoredSetHoldsAnOlderImageState)
{
    struct Row {
        const char* name;
        std::function<void(MainViewController&, ElementView*)> removeLayer;
    };
    const Row rows[] = {
        {"removed by its close handle", [](MainViewController&, ElementView* layer) { layer->removeElement(); }},
        {"taken back with undo", [](MainViewController& editor, ElementView*) { editor.onUndo(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VersionTracker::shared().track();
        launch();
        editor->setBaseImage(photo(400, 300), true, false, false);
        clock().runAll();
        core().image()->ip->brightness = 1.3f;
        editor->recordImageState();
        ElementView* layer = editor->addElement(gull, std::nullopt, 120, 100);
        ASSERT_NE(layer, nullptr);
        clock().runAll();
        row.removeLayer(*editor, layer);
        clock().runAll();
        ASSERT_TRUE(std::none_of(SessionManager::shared().elements.cbegin(), SessionManager::shared().elements.cend(),
                                 [](const ElementState& s) { return s.stateType == StateType::element; }))
            << "the layer is still in the stored set";
        core().image()->ip->brightness = 0.7f;
        core().image()->ip->prompt = QStringLiteral("second grading");
        editor->recordImageState();
        clock().runAll();
        restartProgram();

        start();
        clock().runAll();

        EXPECT_TRUE(editor->elementViews().isEmpty());
        EXPECT_FLOAT_EQ(currentProperties().brightness, 0.7f) << "the first grading came back";
        EXPECT_EQ(currentProperties().prompt, QStringLiteral("second grading"));
        ASSERT_TRUE(editor->imageState);
        EXPECT_FLOAT_EQ(editor->imageState->ip.brightness, 0.7f);
        EXPECT_FLOAT_EQ(SessionManager::shared().imageProperties->brightness, 0.7f);
        EXPECT_TRUE(store().undoStack.isEmpty());
        restartProgram();
    }
}

// A photo with water and no layers: the stored set never held an image
// state (it is written when a layer changes), only the properties did.
// After the restart the canvas shows the water as it showed before.
TEST_F(SessionTest, theWaterOfAPhotoWithoutLayersComesBackAfterARestart)
{
    VersionTracker::shared().track();
    launch();
    editor->setBaseImage(photo(640, 360), true, false, false);
    clock().runAll();
    core().image()->ip->reflectionHorizon = 0.48f;
    editor->recordImageState();
    editor->renderImage();
    clock().runAll();
    ASSERT_FALSE(editor->imageView3->isHidden());
    ASSERT_FALSE(editor->imageView3->image().isNull());
    const QRectF canvas = editor->imageView->bounds();
    const QImage before = editor->imageView->snapshotImage(1.0, canvas).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(std::none_of(SessionManager::shared().elements.cbegin(), SessionManager::shared().elements.cend(),
                             [](const ElementState& s) { return s.stateType == StateType::image; }))
        << "the stored set holds an image state: this is not the case looked at";
    restartProgram();

    start();
    clock().runAll();

    EXPECT_FLOAT_EQ(currentProperties().reflectionHorizon, 0.48f);
    EXPECT_FALSE(editor->imageView3->isHidden()) << "the water layer is hidden after the restart";
    ASSERT_FALSE(editor->imageView3->image().isNull()) << "no water was drawn after the restart";
    const QImage after = editor->imageView->snapshotImage(1.0, canvas).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(after.size(), before.size());
    // The lower half, where the water lies, as before the restart.
    const QRect lower(0, before.height() / 2, before.width(), before.height() / 2);
    EXPECT_LT(testing_support::meanDifference(before.copy(lower), after.copy(lower)), 1.0);
}

TEST_F(SessionTest, aStoredSessionWhosePhotoCannotBeReadStartsAsAFirstLaunch)
{
    storeEarlierRun(photo(400, 300), mask(400, 300), QStringLiteral("P.vlm"));
    const QString cache = QDir(platform::Services::current().folders().documents())
                              .filePath(QStringLiteral("SessionImageCache.png"));
    ASSERT_TRUE(QFile::exists(cache));
    {
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x89PNG\r\n\x1a\n truncated");
    }
    ASSERT_TRUE(platform::UserDefaults::shared().boolValue(QStringLiteral("SessionAvailableKey")));

    const qsizetype presented = recorder->presentations.size();
    start();
    clock().advance(0.32);
    EXPECT_EQ(recorder->presentations.size(), presented);
    clock().advance(0.011);
    ASSERT_EQ(recorder->presentations.size(), presented + 1) << "the tab bar of a first launch";
    EXPECT_EQ(recorder->presentations.last().className, QStringLiteral("QuennelViewController"));
    clock().runAll();

    const QImage defaultPhoto = platform::Resources::shared().image(QStringLiteral("defaultImage.jpg"));
    ASSERT_FALSE(defaultPhoto.isNull());
    ASSERT_TRUE(core().image());
    EXPECT_EQ(core().image()->originalImage.size(), defaultPhoto.size());
    EXPECT_TRUE(editor->elementViews().isEmpty());
    EXPECT_FALSE(DocumentManager::sharedDocumentManager().currentDocName);
}

} // namespace
