// Screenshots for a reviewer: the export options sheet over the editor, and
// the export HUD's check mark after a video was saved. Pixels are checked:
// the sheet's dark panel fills its 700 x 890 frame in the middle of the
// window, and the HUD's bezel with the mark sits below the centre.
#include "editor/collections/EditorWithCore.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "media/ExportViewController.h"
#include "model/OEElementProperties.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "support/ImageProbes.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QDir>
#include <QGuiApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::meanColour;

class ExportGrab : public editor_test::EditorWithCore {
protected:
    void SetUp() override
    {
        EditorWithCore::SetUp();
        // Sheets are shown, so the grab holds them.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        launch(QSize(1200, 1000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 120, 200));
        auto* sky = new ElementView(new CanvasImageView(picture), 200);
        sky->ep->skyLayer = true;
        sky->ep->videoLayer = true;
        sky->setTag(ElementView::elementTag);
        editor->imageView->insertSubview(sky, 0);
        sky->initElementState();
        editor->setupSkyVideo(sky, QStringLiteral("sky_drifting_clouds.mp4"));
        clock().runAll();
    }
    void TearDown() override
    {
        EditorWithCore::TearDown();
        platform::ui::FilePicker::setOverride(nullptr);
    }
    void save(const QImage& shot, const QString& name)
    {
        const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(shot.save(folder + QStringLiteral("/%1_%2.png").arg(name, QGuiApplication::platformName())));
    }
    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
};

TEST_F(ExportGrab, theOptionsSheetOverTheEditor)
{
    editor->presentExportOptions();
    clock().runAll();
    QCoreApplication::processEvents();
    ASSERT_FALSE(recorder->presentations.isEmpty());
    auto* sheet = qobject_cast<ExportViewController*>(recorder->presentations.last().screen.data());
    ASSERT_TRUE(sheet);
    sheet->boomerangSwitch->click();
    QCoreApplication::processEvents();
    const QImage shot = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("export_sheet"));

    const QRect frame(sheet->mapTo(editor->window(), QPoint(0, 0)), sheet->size());
    EXPECT_EQ(frame.size(), QSize(700, 890));
    EXPECT_NEAR(frame.center().x(), shot.width() / 2, 2);
    // The panel between the controls is the sheet's dark grey.
    const QColor panel = meanColour(shot, QRect(frame.left() + 5, frame.bottom() - 120, 20, 40));
    EXPECT_NEAR(panel.red(), 28, 4);
    EXPECT_NEAR(panel.blue(), 30, 4);
    // The preview shows the canvas: something other than the panel.
    const QRect preview(sheet->videoPreviewView->mapTo(editor->window(), QPoint(0, 0)),
                        sheet->videoPreviewView->size());
    const QColor shown = meanColour(shot, preview.adjusted(150, 50, -150, -50));
    EXPECT_GT(shown.red() + shown.green() + shown.blue(), 3 * 40) << qPrintable(shown.name());
    EXPECT_EQ(sheet->durationLabel->text(), "DURATION: 10.1s");
}

TEST_F(ExportGrab, theCheckMarkAfterTheVideoWasSaved)
{
    VideoProperties properties;
    properties.frameCount = 10;
    editor->exportVideo(properties);
    for (int i = 0; i < 400 && picker->pendingCount() == 0; ++i) {
        clock().runPending();
        clock().advance(0.05);
    }
    ASSERT_EQ(picker->pendingCount(), 1);
    ASSERT_TRUE(picker->respond(QDir(env.root()).filePath("chosen.mp4")));
    clock().advance(0.5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->hud2);
    EXPECT_EQ(editor->hud2->label->text(), "VIDEO SAVED");
    const QImage shot = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("export_hud_saved"));

    // The bezel sits 150 points below the centre and is darker than the canvas around it.
    const QPoint centre(shot.width() / 2, shot.height() / 2 + 150);
    const QColor bezel = meanColour(shot, QRect(centre.x() - 40, centre.y() - 10, 10, 10));
    EXPECT_LT(bezel.red() + bezel.green() + bezel.blue(), 3 * 90) << qPrintable(bezel.name());
}

} // namespace
