// The base photo's properties as undo steps, the water preset and the crop,
// on the editor as the program starts it.
#include "catalogue/OEElementType.h"
#include "catalogue/OEPreset.h"
#include "editor/collections/EditorWithCore.h"
#include "editor/MainViewController.h"
#include "editor/crop/CropViewController.h"
#include "editor/tools/FilterToolManager.h"
#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Presenter.h"
#include "render/KestruneCore.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the editor over the real render core and checks how the base photo's properties travel
// between the live record, the undo store, the session and the canvas. A test launches the editor,
// changes the live properties directly, and then calls the editor's recording, restoring, preset
// or crop entry point. Results are read back from the store's stacks and from the core. The crop
// tests find the presented screen through the presentation recorder, click its buttons and run the
// pending clock work before looking at the outcome.
class ImageStepsTest : public editor_test::EditorWithCore {
protected:
    static OEImageProperties& live() { return liveProperties(); }
    static ElementStore& store() { return ElementStore::shared(); }

    // The crop screen the editor presented last.
    CropViewController* presentedCrop() const
    {
        // Searched from the newest record backwards, so an earlier crop screen or another kind of
        // screen presented later does not get in the way.
        for (qsizetype i = recorder->presentations.size() - 1; i >= 0; --i)
            if (auto* crop = qobject_cast<CropViewController*>(recorder->presentations.at(i).screen))
                return crop;
        // Null when no crop screen was presented, so callers assert on the result before using it.
        return nullptr;
    }
};

// Encodes an image the way the state holds its masks, as PNG bytes, so both sides can be compared
// byte by byte. A null image cannot be saved and gives an empty array.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ImageStepsTest, theFirstLoadPutsTheImageStateInTheStoreWithoutAStep)
{
    MainViewController& screen = launch();
    ASSERT_TRUE(screen.imageState);
    const ElementState& state = *screen.imageState;
    EXPECT_EQ(state.stateType, StateType::image);
    EXPECT_EQ(state.ID, QStringLiteral("999"));
    EXPECT_EQ(state.elementID, 0);
    EXPECT_EQ(state.shadowWarp, QPointF(0.5, 1.2));
    EXPECT_FLOAT_EQ(state.alpha, 1.f);
    EXPECT_TRUE(state.isVisible);
    const QByteArray blank = png(platform::Resources::shared().image(QStringLiteral("blankMask100x100")));
    // Without this check a missing resource would give empty bytes, and the two comparisons below
    // could pass with empty masks.
    ASSERT_FALSE(blank.isEmpty());
    EXPECT_EQ(state.elementMask, blank);
    EXPECT_EQ(state.image, blank);
    // The store is keyed by `id`, which is a different field from the `ID` checked above.
    EXPECT_TRUE(store().state.contains(state.id));
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());
}

TEST_F(ImageStepsTest, twoRecordingsGiveTwoStepsAndUndoingTheSecondChangesNothing)
{
    MainViewController& screen = launch();
    live().exposure = 0.4f;
    screen.recordImageState();
    // Nothing changed since the first recording, yet this one still adds a step: recording does
    // not compare with the previous state.
    screen.recordImageState();
    ASSERT_EQ(store().undoStack.size(), 2);
    for (const auto& step : store().undoStack) {
        EXPECT_EQ(step.stateChangeType, StateChangeType::imageData);
        ASSERT_TRUE(step.newValue);
        EXPECT_EQ(step.newValue->id, screen.imageState->id);
        EXPECT_FLOAT_EQ(step.newValue->ip.exposure, 0.4f);
    }
    // The second step starts from what the first one recorded.
    ASSERT_TRUE(store().undoStack.last().oldValue);
    // Old and new value of the second step both carry 0.4, which is why undoing it has no visible
    // effect.
    EXPECT_FLOAT_EQ(store().undoStack.last().oldValue->ip.exposure, 0.4f);
    // The step holds a copy: later changes of the live record are not in it.
    live().exposure = 0.9f;
    EXPECT_FLOAT_EQ(store().state.value(screen.imageState->id).ip.exposure, 0.4f);
    // The session holds the live properties.
    EXPECT_EQ(SessionManager::shared().imageProperties, core().image()->ip);
}

TEST_F(ImageStepsTest, restoringAStepMakesACopyOfItsPropertiesLiveAndSelectsItsPreset)
{
    MainViewController& screen = launch();
    live().exposure = 0.25f;
    live().presetID = 2;
    screen.recordImageState();
    // Taken by value, so the state stays usable whatever happens to the undo stack afterwards.
    const ElementState recorded = *store().undoStack.last().newValue;
    // Exposure, preset and active tool are moved away from what the restore should give, so each
    // check below can fail if its part is not restored.
    live().exposure = 0.8f;
    live().presetID = 4;
    screen.filterToolManager->activeTool = screen.filterToolManager->allTools.last().type;
    const std::size_t steps = store().undoStack.size();

    screen.restoreImageState(recorded);
    EXPECT_EQ(screen.imageState->id, recorded.id);
    EXPECT_FLOAT_EQ(live().exposure, 0.25f);
    EXPECT_EQ(live().presetID, 2);
    ASSERT_TRUE(core().preset);
    EXPECT_EQ(core().preset->presetID, 2);
    EXPECT_EQ(screen.filterToolManager->activeTool, screen.filterToolManager->allTools.first().type);
    // Restoring must not record a step of its own, or stepping through the history would lengthen
    // it.
    EXPECT_EQ(std::size_t(store().undoStack.size()), steps);
    // The live record is the step's copy, not the step's own.
    live().exposure = 0.5f;
    EXPECT_FLOAT_EQ(recorded.ip.exposure, 0.25f);
    settle();
    EXPECT_FALSE(screen.imageView->image().isNull());
}

// One row of the water table: the type's fields, the horizon before the call, and the live values
// expected after it. An empty `normal` or `overlay` stands for a type that names no picture.
struct WaterCase {
    const char* name;
    qint64 groupID;
    qint64 categoryID;
    qint64 categoryItem;
    std::optional<QString> normal;
    std::optional<QString> overlay;
    float horizonBefore;
    float horizonAfter;
    QString normalAfter;
    QString overlayAfter;
};

TEST_F(ImageStepsTest, theWaterPresetWritesTheTypesWaterAndRecordsAStep)
{
    MainViewController& screen = launch();
    // Only item 0 of category 0 switches the water off by setting the horizon to 0; item 0 of
    // category 1 counts as an ordinary entry. An ordinary entry raises a horizon of 0 to 0.28 but
    // leaves 0.5 alone. The rows share one editor, so the third starts with "ripples.png" live and
    // shows that a missing picture is replaced by the default, not kept from before.
    const WaterCase cases[] = {
        {"first entry switches the water off", 3, 0, 0, "ripples.png", "lake.png", 0.5f, 0.f, "ripples.png",
         "lake.png"},
        {"another entry sets the line", 3, 0, 2, "ripples.png", "lake.png", 0.f, 0.28f, "ripples.png", "lake.png"},
        {"a set line stays", 3, 0, 2, std::nullopt, std::nullopt, 0.5f, 0.5f, "smoothNormal3.png",
         "oceanSurface5.png"},
        {"first item of a later category", 3, 1, 0, std::nullopt, "lake.png", 0.f, 0.28f, "smoothNormal3.png",
         "lake.png"},
    };
    for (const WaterCase& c : cases) {
        OEElementType type;
        type.groupID = c.groupID;
        type.categoryID = c.categoryID;
        type.categoryItem = c.categoryItem;
        type.reflectionNormal = c.normal;
        type.reflectionOverlay = c.overlay;
        type.reflectionBlendMode = 7;
        type.reflectionOverlayOpacity = 0.6f;
        live().reflectionHorizon = c.horizonBefore;
        // Counted anew for each row, since the steps of earlier rows stay on the stack.
        const qsizetype steps = store().undoStack.size();

        screen.applyReflectionPreset(type);
        EXPECT_FLOAT_EQ(live().reflectionHorizon, c.horizonAfter) << c.name;
        EXPECT_EQ(live().reflectionNormal, c.normalAfter) << c.name;
        EXPECT_EQ(live().reflectionOverlay, c.overlayAfter) << c.name;
        EXPECT_EQ(live().reflectionID, c.categoryItem) << c.name;
        EXPECT_EQ(live().reflectionBlendMode, 7) << c.name;
        EXPECT_FLOAT_EQ(live().reflectionOverlayOpacity, 0.6f) << c.name;
        // Stops the test if no step was added, because the next line reads the newest one.
        ASSERT_EQ(store().undoStack.size(), steps + 1) << c.name;
        EXPECT_FLOAT_EQ(store().undoStack.last().newValue->ip.reflectionHorizon, c.horizonAfter) << c.name;
    }
}

TEST_F(ImageStepsTest, aCancelledCropStillEmptiesTheHistoryAndChangesNothingElse)
{
    MainViewController& screen = launch();
    screen.recordImageState();
    screen.recordImageState();
    // Two recordings and one undo leave a step on each stack, so the emptying of both can be seen.
    store().undo();
    ASSERT_FALSE(store().undoStack.isEmpty());
    ASSERT_FALSE(store().redoStack.isEmpty());
    const QImage photo = core().image()->originalImage;

    screen.onCropButton();
    // The history is already gone when the screen opens, before the user has chosen anything, and
    // cancelling does not bring it back.
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());
    ASSERT_FALSE(recorder->presentations.isEmpty());
    const platform::ui::PresentationRecord& shown = recorder->presentations.last();
    EXPECT_EQ(shown.className, QStringLiteral("CropViewController"));
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1400, 1000));
    EXPECT_FALSE(shown.animated);
    CropViewController* crop = presentedCrop();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->image, photo);
    // The crop starts as the whole photo, measured in the photo's own pixels.
    EXPECT_EQ(crop->cropRect, QRectF(QPointF(0, 0), QSizeF(photo.size())));

    QTest::mouseClick(crop->cancelButton, Qt::LeftButton);
    clock().runPending();
    ASSERT_FALSE(recorder->dismissals.isEmpty());
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("CropViewController"));
    EXPECT_FALSE(recorder->dismissals.last().animated);
    EXPECT_EQ(core().image()->originalImage, photo);
    EXPECT_TRUE(store().undoStack.isEmpty());
    EXPECT_TRUE(store().redoStack.isEmpty());
}

TEST_F(ImageStepsTest, aConfirmedCropShowsTheCroppedPhotoRenderedWithTheBlankSkyMask)
{
    MainViewController& screen = launch();
    // A sky mask of the old photo and some adjustment that must survive.
    QImage sky(core().image()->originalImage.size(), QImage::Format_Grayscale8);
    sky.fill(Qt::white);
    core().setMaskImage(sky);
    // The mask is put in both the core and the session, because a confirmed crop has to clear each
    // of them.
    SessionManager::shared().maskImage = sky;
    live().exposure = 0.3f;
    // Keeps the pointer itself, so the later comparison proves that the same record lives on under
    // the cropped photo, not a copy of it.
    const std::shared_ptr<OEImageProperties> properties = core().image()->ip;
    const QImage photo = core().image()->originalImage;

    screen.onCropButton();
    CropViewController* crop = presentedCrop();
    ASSERT_TRUE(crop);
    // Whole numbers inside the photo, so rounding to pixels changes nothing and a plain copy of
    // this area is the exact expected result. A photo of 1000 × 500 would give (250, 100, 500,
    // 250).
    const QRect kept(photo.width() / 4, photo.height() / 5, photo.width() / 2, photo.height() / 2);
    crop->cropRect = QRectF(kept);
    QTest::mouseClick(crop->doneButton, Qt::LeftButton);
    clock().runPending();

    const QImage cropped = photo.copy(kept);
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("CropViewController"));
    EXPECT_EQ(core().image()->originalImage, cropped);
    EXPECT_EQ(core().image()->ip, properties);
    EXPECT_FLOAT_EQ(live().exposure, 0.3f);
    // The two holders are reset differently: the core gets the blank mask, while the session's
    // mask becomes null.
    EXPECT_EQ(core().maskImage(), KestruneCore::blankMaskImage());
    EXPECT_TRUE(SessionManager::shared().maskImage.isNull());
    EXPECT_EQ(SessionManager::shared().image, cropped);
    // The derived images follow the cropped photo.
    EXPECT_NEAR(core().skyHistogram.width(), cropped.width() * 0.2, 1);
    EXPECT_NEAR(core().skyHistogram.height(), cropped.height() * 0.2, 1);

    // The canvas is filled by a render that finishes later, so it is compared only after that has
    // ended.
    settle();
    const std::optional<QImage> expected = core().renderImage(false, false);
    ASSERT_TRUE(expected);
    EXPECT_EQ(screen.imageView->image().size(), cropped.size());
    // Image equality also takes the pixel format into account, so both are brought to one format
    // before their pixels are compared.
    EXPECT_EQ(screen.imageView->image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              expected->convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace
