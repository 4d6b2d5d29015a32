// The lens-blur sidebar on the real editor over the real render core, on
// the virtual clock: one button per blur type with its rendered picture; a
// click on a type reaches the base photo's properties, renders once through
// the editor's render scheduler, moves the teal frame and reaches the
// stored session at once; the rows and the chosen type are read back 0.2 s
// after the sidebar shows; a photo installed with its own lens blur keeps
// it when "reset_image_properties" arrives; a number typed into "Grain" is
// written as typed.
#include "editor/EditorPictures.h"
#include "editor/grading/GradingTestSupport.h"
#include "app/coordinator/CoordinatorFixture.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "common/SharedConstants.h"
#include "editor/panels/LensBlurView.h"
#include "editor/panels/LensBlurViewHostViewController.h"
#include "editor/panels/LensTypeButton.h"
#include "editor/panels/ParameterRowView.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"

#include "platform/dispatch/VirtualClock.h"

#include <QLineEdit>
#include <QTest>

namespace {

using editor_test::landscape;
using editor_test::CountingDispatch;

// Pixels of the button's picture frame that are the teal of the chosen type.
int tealFramePixels(LensTypeButton* button)
{
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect frame = button->pictureRect().toAlignedRect();
    int count = 0;
    // Two rows at the top edge and two at the bottom are sampled, so the sides of the frame count
    // just where they cross those rows. The match with the teal is exact, so blended pixels at
    // rounded corners add nothing. The clamp keeps a rectangle that reaches past the widget inside
    // the grab, since QImage::pixel must not be asked for a point outside the image.
    for (int x = frame.left(); x <= frame.right(); ++x)
        for (int y : {frame.top(), frame.top() + 1, frame.bottom() - 1, frame.bottom()})
            count += QColor(shot.pixel(std::clamp(x, 0, shot.width() - 1), std::clamp(y, 0, shot.height() - 1))) ==
                     tealColor();
    return count;
}

class LensBlurEditorTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // The shared stores are emptied and the render core installed before the base fixture's
        // set-up, so nothing built there can pick up state from an earlier test.
        OELoadManager::resetShared();
        KestruneData::resetShared();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        CoordinatorFixture::SetUp();
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        if (!editor->reflectionFilter)
            editor->reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());
        // The photo's queued work is drained before the session picture is stored and the sidebar
        // shown. The second drain lets the read-back that follows show() finish, so each test
        // starts with a settled panel.
        editor->setBaseImage(landscape(160, 120), false, false, false);
        clock().runAll();
        grading_test::storeSessionPicture();
        sidebar = editor->sidebar_lensblur.get();
        sidebar->resize(450, 1400);
        sidebar->show();
        clock().runAll();
    }
    void TearDown() override
    {
        // The counting backend wraps the fixture's clock, so the clock itself goes back in before
        // the base fixture is torn down. The deleter does nothing because the fixture owns the
        // clock and the shared pointer merely borrows it.
        if (counting)
            platform::Dispatch::setBackend(std::shared_ptr<platform::DispatchBackend>(&clock(), [](auto*) {}));
        counting.reset();
        CoordinatorFixture::TearDown();
        // The provider is emptied before the shared core is reset, so a lookup through it cannot
        // reach a core that is going away.
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        OELoadManager::resetShared();
        KestruneData::resetShared();
    }

    // Looked up anew at each call, so it follows the photo the core holds now. A reference kept
    // from before setBaseImage may belong to the former photo.
    OEImageProperties& ip() { return *KestruneCore::shared().image()->ip; }
    LensBlurView& view() { return *sidebar->lensBlurView(); }
    // Called after a test's own preparation, so renders from the set-up stay out of the count.
    CountingDispatch& startCounting()
    {
        counting = std::make_shared<CountingDispatch>(clock());
        platform::Dispatch::setBackend(counting);
        return *counting;
    }

    LensBlurViewHostViewController* sidebar = nullptr;
    // Null until startCounting runs; TearDown uses that to decide whether the backend has to be
    // put back.
    std::shared_ptr<CountingDispatch> counting;
};

} // namespace

TEST_F(LensBlurEditorTest, theListShowsEveryTypeWithItsPicture)
{
    const QList<BlurType>& types = KestruneData::shared().blurTypes;
    ASSERT_GE(types.size(), 3);
    ASSERT_EQ(view().typeButtons().size(), types.size());
    for (qsizetype k = 0; k < types.size(); ++k) {
        LensTypeButton* button = view().typeButtons()[k];
        EXPECT_EQ(button->caption(), types[k].blurName.toUpper());
        EXPECT_FALSE(button->picture().isNull()) << qPrintable(types[k].iconPath);
        EXPECT_TRUE(button->isVisibleTo(sidebar));
        // Comparing each button with the panel's type also proves that no second button is marked.
        EXPECT_EQ(button->selected(), k == view().panel().blurTypeID());
    }
    EXPECT_EQ(view().rowViews().size(), 2);
    EXPECT_EQ(view().rowViews()[1]->field()->width(), 60);
}

TEST_F(LensBlurEditorTest, aTypeChoiceReachesThePropertiesRendersOnceAndIsKeptAtOnce)
{
    // Renders once before the choice, so that the later difference from `shown` comes from the new
    // blur and not from a first render.
    editor->renderImage();
    clock().runAll();
    const QImage shown = editor->imageView->image();
    // The grain goes straight into the properties, past the rows, so the sync is needed to bring
    // the model level with it. The choice must then leave 0.2 in place.
    ip().filmGrain = 0.2f;
    view().panel().syncValuesFromProperties();
    const qsizetype position = 1;
    const BlurType type = KestruneData::shared().blurTypes[position];
    LensTypeButton* button = view().typeButtons()[position];
    LensTypeButton* first = view().typeButtons()[0];
    EXPECT_GT(tealFramePixels(first), 10);
    EXPECT_EQ(tealFramePixels(button), 0);

    CountingDispatch& renders = startCounting();
    QTest::mouseClick(button, Qt::LeftButton);
    // Kept before anything else runs.
    const std::optional<OEImageProperties> stored = grading_test::storedSessionProperties();
    // The clock has not moved since the click, so a save that waited for a delay would not be
    // found here.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->blurTypeID, position);
    EXPECT_EQ(stored->blur, type.blur);
    clock().runAll();
    // Read after the clock is drained, so a second render queued by the row update or the frame
    // change would be counted too.
    EXPECT_EQ(renders.globals, 1) << "one render for the choice";
    EXPECT_NE(editor->imageView->image(), shown);
    EXPECT_EQ(ip().blurTypeID, position);
    EXPECT_EQ(ip().blur, type.blur);
    EXPECT_EQ(ip().filmGrain, 0.2f);
    EXPECT_EQ(view().model().value(0), double(type.blur));
    EXPECT_EQ(view().rowViews()[0]->field()->text(), ParameterRowView::formatted(double(type.blur)));
    EXPECT_GT(tealFramePixels(button), 10);
    EXPECT_EQ(tealFramePixels(first), 0);
}

TEST_F(LensBlurEditorTest, showingTheSidebarReadsThePropertiesBack)
{
    // Hidden first because the read-back is started by showing; the values are changed meanwhile
    // behind the panel's back.
    sidebar->hide();
    ip().blur = 0.42f;
    ip().filmGrain = 0.17f;
    ip().blurTypeID = 2;
    sidebar->show();
    // Just short of the 0.2 s delay: the rows and the mark must still be the old ones. The next
    // 0.02 s brings the total to 0.21 and past it.
    clock().advance(0.19);
    EXPECT_EQ(view().model().value(0), 0.0);
    EXPECT_FALSE(view().typeButtons()[2]->selected());
    clock().advance(0.02);
    // The properties hold floats and the model doubles, so the expected value is the widened
    // float: 0.42f becomes about 0.41999999, which is not equal to the double 0.42.
    EXPECT_EQ(view().model().value(0), double(0.42f));
    EXPECT_EQ(view().model().value(1), double(0.17f));
    EXPECT_TRUE(view().typeButtons()[2]->selected());
    EXPECT_FALSE(view().typeButtons()[0]->selected());

    // A panel gone before its read-back is left alone.
    auto* gone = new LensBlurView;
    gone->show();
    // Deleted with the clock standing still, then the clock runs 0.3 s, beyond the delay. There is
    // nothing to compare: a callback that still used the dead panel would crash the test.
    delete gone;
    clock().advance(0.3);
}

TEST_F(LensBlurEditorTest, aPhotoInstalledWithItsOwnLensBlurKeepsItWhenTheNotificationArrives)
{
    // Gives the panel a value unlike the coming photo's, so a stale 0.8 written back or a reset to
    // 0 would both show up against 0.35.
    view().model().setValue(0, 0.8);
    clock().runAll();
    editor->setBaseImage(landscape(200, 100), true, false, false);
    clock().runPending();
    // Fetched after the new base image is in, and filled before the clock advances, so that
    // delayed work meets the photo's own values.
    OEImageProperties& project = ip();
    project.blur = 0.35f;
    project.filmGrain = 0.1f;
    project.blurTypeID = 3;
    // A copy, not a reference, so the comparison after the clock has run covers the whole set of
    // properties and not just the three changed here.
    const OEImageProperties installed = project;
    clock().advance(1.0);
    clock().runAll();
    EXPECT_TRUE(ip() == installed);
    EXPECT_EQ(view().model().value(0), double(0.35f));
    EXPECT_EQ(view().model().value(1), double(0.1f));
    EXPECT_TRUE(view().typeButtons()[3]->selected());
}

TEST_F(LensBlurEditorTest, aNumberTypedIntoGrainIsWrittenAsTyped)
{
    QLineEdit* field = view().rowViews()[1]->field();
    field->setFocus();
    // Selecting the old text makes the typed digits replace it rather than join it; Return then
    // commits the edit.
    field->selectAll();
    QTest::keyClicks(field, "2.5");
    QTest::keyClick(field, Qt::Key_Return);
    clock().runAll();
    // 2.5 has an exact float form, so the property and the model can be compared with the same
    // number without widening.
    EXPECT_EQ(ip().filmGrain, 2.5f);
    EXPECT_EQ(view().model().value(1), 2.5);
}
