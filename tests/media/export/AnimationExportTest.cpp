// The animation export on the real editor with the sample sky video, driven
// from the options sheet to the export picker (scripted) or the photo
// library: the written video, GIF and paired photo read back from outside,
// the HUD's texts along the way, and the exports that cannot run.
#include "editor/collections/EditorWithCore.h"

#include "MediaProbe.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "media/ExportViewController.h"
#include "media/LivePhoto.h"
#include "media/PairedMovieWriter.h"
#include "model/OEElementProperties.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/DocumentManager.h"
#include "support/ImageProbes.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gif_lib.h>

#include <gtest/gtest.h>

namespace {

class AnimationExportTest : public editor_test::EditorWithCore {
protected:
    void SetUp() override
    {
        EditorWithCore::SetUp();
        media::LivePhoto::resetShared();
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        launch();
    }
    void TearDown() override
    {
        EditorWithCore::TearDown();
        platform::ui::FilePicker::setOverride(nullptr);
        media::LivePhoto::resetShared();
    }

    ElementView* addVideoSky()
    {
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
        return sky;
    }

    // Opens the sheet as the save menu does and chooses the format by its icon.
    ExportViewController* openSheet()
    {
        editor->presentExportOptions();
        clock().runPending();
        EXPECT_FALSE(recorder->presentations.isEmpty());
        if (recorder->presentations.isEmpty())
            return nullptr;
        const platform::ui::PresentationRecord& record = recorder->presentations.last();
        EXPECT_EQ(record.className, "ExportViewController");
        EXPECT_EQ(record.preferredContentSize, QSize(700, 890));
        EXPECT_EQ(record.style, platform::ui::PresentationStyle::formSheet);
        EXPECT_FALSE(record.animated);
        auto* sheet = qobject_cast<ExportViewController*>(record.screen.data());
        EXPECT_TRUE(sheet && sheet->videoPreview.has_value());
        return sheet;
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 60) { return clock().runUntil(done, seconds); }

    QString hudText() const { return editor->hud2 ? editor->hud2->label->text() : QStringLiteral("<no HUD>"); }

    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
};

TEST_F(AnimationExportTest, AVideoExportWritesTheFramesAndOffersTheFile)
{
    // The save dialog proposes the file's own name: the photo's.
    DocumentManager::sharedDocumentManager().imageName = QStringLiteral("harbour at dawn.jpg");
    addVideoSky();
    ExportViewController* sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->exportButton->click();
    ASSERT_TRUE(runUntil([&] { return editor->hud2 != nullptr; }));
    EXPECT_EQ(hudText(), "ENCODING...");
    EXPECT_EQ(editor->hud2->offset.y(), 150);
    EXPECT_TRUE(editor->skyVideoSlider->isHidden());

    ASSERT_TRUE(runUntil([&] { return picker->pendingCount() == 1; }));
    const QString video = picker->requests().last().sourcePath;
    EXPECT_EQ(QFileInfo(video).fileName(), "harbour at dawn.mp4");
    EXPECT_TRUE(video.startsWith(services().folders().caches()));
    EXPECT_EQ(hudText(), "ENCODING...");
    // 50 frames of the 1200 x 800 canvas's picture, 1280 wide, one pass at 10 per second.
    const QJsonObject stream = export_test::probeStreams(video).first().toObject();
    const QSizeF photo = editor->imageView->image().deviceIndependentSize();
    EXPECT_EQ(stream.value("width").toInt(), 1280);
    EXPECT_EQ(stream.value("height").toInt(), int(std::lround(1280 * photo.height() / photo.width())) & ~1);
    const QList<double> times = export_test::framePresentationTimes(video);
    ASSERT_EQ(times.size(), 50);
    EXPECT_NEAR(times[1], 0.2, 1e-6);
    EXPECT_EQ(editor->videoFrame->width(), 1280);

    const QString destination = QDir(env.root()).filePath("chosen.mp4");
    ASSERT_TRUE(picker->respond(destination));
    ASSERT_TRUE(runUntil([&] { return hudText() == "VIDEO SAVED"; }, 1));
    EXPECT_FALSE(QFile::exists(video)) << "the caches copy goes once the user has saved it";
    clock().advance(1.6);
    EXPECT_TRUE(!editor->hud2 || editor->hud2->isHidden());
    // The video slider comes back where it belongs: in the sky state, not
    // across the photo of the adjustments.
    clock().runAll();
    EXPECT_TRUE(editor->skyVideoSlider->isHidden()) << "the video slider shows outside the sky state";
    editor->setViewState(MainViewState::skyMode);
    clock().runAll();
    EXPECT_FALSE(editor->skyVideoSlider->isHidden());
}

TEST_F(AnimationExportTest, AGifExportHasFiftyLoopingFramesAThousandWide)
{
    // An opened project has no photo name of its own: the project's name.
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    library.imageName = QStringLiteral("Untitled");
    library.currentDocName = QStringLiteral("Vistaloom_5C1D.vlm");
    addVideoSky();
    ExportViewController* sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->gifExportIcon->click();
    sheet->exportButton->click();
    ASSERT_TRUE(runUntil([&] { return picker->pendingCount() == 1; }));
    const QString gifPath = picker->requests().last().sourcePath;
    EXPECT_TRUE(gifPath.startsWith(services().folders().temporary()));
    EXPECT_EQ(QFileInfo(gifPath).fileName(), "Vistaloom_5C1D.gif");

    int code = 0;
    GifFileType* gif = DGifOpenFileName(gifPath.toUtf8().constData(), &code);
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 1000);
    EXPECT_EQ(gif->ImageCount, 50);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, 49, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 10);
    DGifCloseFile(gif, &code);

    ASSERT_TRUE(picker->respond(QDir(env.root()).filePath("chosen.gif")));
    ASSERT_TRUE(runUntil([&] { return hudText() == "GIF VIDEO SAVED"; }, 1));
}

TEST_F(AnimationExportTest, ALivePhotoExportSavesOnePairedAsset)
{
    addVideoSky();
    ExportViewController* sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->livePhotoIcon->click();
    sheet->exportButton->click();
    // The HUD says where the pair went: the program's picture folder.
    const QString saved = QStringLiteral("Live Wallpaper saved to ") +
                          QDir::toNativeSeparators(platform::PhotoLibrary::shared().folder());
    ASSERT_TRUE(runUntil([&] { return hudText() == saved; })) << qPrintable(hudText());
    // Nothing is left behind in the user's folders, nor the still's scratch copy.
    const QStringList pictures = {"*.jpg", "*.jpeg", "*.heic", "*.png"};
    EXPECT_TRUE(QDir(services().folders().documents()).entryList(pictures, QDir::Files).isEmpty())
        << qPrintable(QDir(services().folders().documents()).entryList(pictures, QDir::Files).join(", "));
    EXPECT_TRUE(QDir(services().folders().temporary())
                    .entryList({"*.jpg"}, QDir::Files)
                    .isEmpty());
    EXPECT_TRUE(QDir(QDir(services().folders().temporary()).filePath("Export"))
                    .entryList({"*.jpg"}, QDir::Files)
                    .isEmpty());
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.first().mediaType, "livePhoto");
    ASSERT_EQ(assets.first().resources.size(), 2);
    EXPECT_EQ(assets.first().resources[0].type, platform::PhotoAssetResource::Type::pairedVideo);
    EXPECT_EQ(assets.first().resources[1].type, platform::PhotoAssetResource::Type::photo);
    const QString movie = platform::PhotoLibrary::shared().filePath(assets.first().resources[0]);
    const QString still = platform::PhotoLibrary::shared().filePath(assets.first().resources[1]);
    const std::optional<QString> id = media::LivePhoto::imageIdentifier(still);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(media::PairedMovieWriter::contentIdentifier(movie), id);
    EXPECT_TRUE(media::LivePhoto::readStillImageTime(movie).has_value());
    EXPECT_TRUE(picker->requests().isEmpty());

    // Without access to the library the pair is not saved, and the HUD says so.
    clock().advance(1.6);
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::denied);
    // A short pair is enough to reach the library's refusal.
    editor->exportVideo(sheet ? VideoProperties{1, 0, false, 10, 10, 10, 1} : VideoProperties{});
    ASSERT_TRUE(runUntil([&] { return hudText() == "Error saving live wallpaper"; })) << qPrintable(hudText());
    EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), 1);
}

TEST_F(AnimationExportTest, ExportsThatCannotRunOrAreCancelledEndWithTheirMark)
{
    // No sky video on the canvas: the error mark, not an endless "ENCODING...".
    editor->exportVideo(VideoProperties{});
    ASSERT_TRUE(runUntil([&] { return hudText() == "Error saving video"; }, 1));
    clock().advance(1.6);
    EXPECT_TRUE(!editor->hud2 || editor->hud2->isHidden());

    // A cancelled save picker: the check mark without text; the video stays.
    addVideoSky();
    VideoProperties properties;
    properties.frameCount = 10;
    editor->exportVideo(properties);
    ASSERT_TRUE(runUntil([&] { return picker->pendingCount() == 1; }));
    ASSERT_TRUE(picker->respond(std::nullopt));
    ASSERT_TRUE(runUntil([&] { return hudText().isEmpty(); }, 1));
    EXPECT_TRUE(QFile::exists(picker->requests().last().sourcePath));
}

} // namespace

namespace {

// A second export asked for while one is encoding (Ctrl+S again) is refused:
// both would write the one caches file. Once the first has ended, a new one runs.
TEST_F(AnimationExportTest, ASecondExportWhileOneEncodesIsRefused)
{
    addVideoSky();
    editor->exportVideo(VideoProperties{});
    ASSERT_TRUE(runUntil([&] { return editor->hud2 != nullptr; }));
    const QPointer<PDLProgressHUD> first = editor->hud2;
    editor->exportVideo(VideoProperties{});
    EXPECT_EQ(editor->hud2, first) << "a second export started over the first";
    EXPECT_EQ(editor->findChildren<PDLProgressHUD*>().size(), 1);

    ASSERT_TRUE(runUntil([&] { return picker->pendingCount() == 1; }));
    ASSERT_TRUE(picker->respond(QDir(env.root()).filePath("first.mp4")));
    ASSERT_TRUE(runUntil([&] { return !editor->hud2 || editor->hud2->isHidden(); }, 5));
    EXPECT_EQ(picker->requests().size(), 1) << "the refused export offered a file too";
}

} // namespace
