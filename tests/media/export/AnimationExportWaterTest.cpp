// The animation export of a picture with water: every frame's water mirrors
// that frame's sky, read back from the written movie with the program's own
// video reader; and the export's HUD box sits 150 points below the middle
// of the editor it covers.
#include "editor/collections/EditorWithCore.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "media/AnimationFrameOrder.h"
#include "model/OEElementProperties.h"
#include "model/OEImageProperties.h"
#include "platform/media/VideoReader.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"
#include "widgets/feedback/hud/ProgressHUDBackgroundView.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Mean absolute difference of two pictures inside `area`, 0…255 per channel.
double exportWaterDifference(const QImage& a, const QImage& b, const QRect& area)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const QRect r = area.intersected(x.rect()).intersected(y.rect());
    if (r.isEmpty())
        return 0;
    double sum = 0;
    for (int row = r.top(); row <= r.bottom(); ++row)
        for (int col = r.left(); col <= r.right(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * r.width() * r.height());
}

class AnimationExportWaterTest : public editor_test::EditorWithCore {
protected:
    void SetUp() override
    {
        EditorWithCore::SetUp();
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        launch();
        if (!core().context)
            core().context = std::make_shared<RenderContext>();
        if (!editor->reflectionFilter)
            editor->reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());
    }
    void TearDown() override
    {
        EditorWithCore::TearDown();
        platform::ui::FilePicker::setOverride(nullptr);
    }

    // The sample video sky over the upper part of the canvas, mirrored by the water.
    ElementView* addMirroredVideoSky()
    {
        QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 120, 200));
        auto* sky = new ElementView(new CanvasImageView(picture), 200);
        sky->ep->skyLayer = true;
        sky->ep->videoLayer = true;
        sky->ep->reflectionMode = 1;
        sky->setTag(ElementView::elementTag);
        editor->imageView->insertSubview(sky, 0);
        sky->initElementState();
        editor->setupSkyVideo(sky, QStringLiteral("sky_drifting_clouds.mp4"));
        clock().runAll();
        const QRectF bounds = editor->imageView->bounds();
        sky->setTransform(QTransform());
        sky->setFrame(QRectF(0, 0, bounds.width(), bounds.height() / 2));
        return sky;
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 60) { return clock().runUntil(done, seconds); }

    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
};

TEST_F(AnimationExportWaterTest, EachFramesWaterMirrorsItsOwnSky)
{
    addMirroredVideoSky();
    liveProperties().reflectionHorizon = 0.5f;
    // The water the canvas shows before the export starts.
    editor->renderImage();
    settle();
    ASSERT_FALSE(editor->imageView3->isHidden());

    constexpr int kFrameRate = 10;
    editor->exportVideo(VideoProperties{1, 0, false, kFrameRate, 20, 10, 0});
    ASSERT_TRUE(runUntil([&] { return picker->pendingCount() == 1; }));
    const QString video = picker->requests().last().sourcePath;

    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(video));
    const auto frame = [&](int written) {
        return reader.frameAt(platform::media::MediaTime{media::AnimationFrameOrder::presentationTime(written),
                                                         kFrameRate});
    };
    const std::optional<QImage> first = frame(0);
    const std::optional<QImage> later = frame(10);
    ASSERT_TRUE(first && later);
    ASSERT_EQ(first->size(), later->size());
    const int w = first->width();
    const int h = first->height();
    const QRect skyArea(0, h / 20, w, h * 7 / 20);
    const QRect waterArea(0, h * 3 / 5, w, h * 7 / 20);
    // The sky moves between the two frames, so its mirror must too.
    ASSERT_GT(exportWaterDifference(*first, *later, skyArea), 1.0) << "the sample sky did not move";
    EXPECT_GT(exportWaterDifference(*first, *later, waterArea), 1.0)
        << "the water is the same picture in both frames while the sky moves";

    // Afterwards the canvas's water is the editor's own again.
    ASSERT_TRUE(picker->respond(QString()));
    clock().advance(2.0);
    clock().runAll();
    EXPECT_FALSE(editor->imageView3->isHidden());
}

TEST_F(AnimationExportWaterTest, TheEncodingBoxSitsBelowTheMiddle)
{
    addMirroredVideoSky();
    editor->exportVideo(VideoProperties{1, 0, false, 10, 10, 10, 0});
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), QStringLiteral("ENCODING..."));
    EXPECT_EQ(editor->hud2->geometry(), editor->rect()) << "the HUD covers the editor";
    const QRect box = editor->hud2->bezelView->geometry();
    EXPECT_NEAR(box.center().x(), editor->width() / 2.0, 2.0);
    EXPECT_NEAR(box.center().y(), editor->height() / 2.0 + 150, 2.0) << "the box is not 150 points below the middle";
    runUntil([&] { return picker->pendingCount() == 1; });
}

} // namespace
