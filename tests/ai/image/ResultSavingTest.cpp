// The result viewers' file naming and their save-to-file flow, driven through
// the before/after viewer's Save button against a scripted export picker:
// the PNG copy in Documents and its name, the HUD from "Saving..." to "Photo
// Saved" and gone 1.5 s later, a cancel and a failed copy (HUD gone, copy
// removed), and a picture that cannot be written (no picker at all).
#include "ViewerFixture.h"

#include "ai/image/ResultSaving.h"
#include "ai/image/UpscaleImageHost.h"
#include "ai/image/UpscaleImageView.h"
#include "platform/ui/FontSubstitution.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace viewer_test;

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(ResultFileStemTest, PromptsMakeSlugsFollowedByAFreshUUID)
{
    const QString decomposedE = QStringLiteral("e\u0301");
    const struct {
        const char* name;
        std::optional<QString> prompt;
        QString slug;
    } rows[] = {
        {"apostrophe and punctuation", QStringLiteral("Don't panic!"), QStringLiteral("dont_panic")},
        {"only emoji", QStringLiteral("\U0001F3A8\U0001F308 \u2728"), QStringLiteral("kestrune")},
        {"no prompt", std::nullopt, QString()},
        {"an empty prompt is still a prompt", QString(), QStringLiteral("kestrune")},
        {"white space and line breaks trimmed", QStringLiteral("  \n Sunset over Paris \t\n"),
         QStringLiteral("sunset_over_paris")},
        {"apostrophes leave no separator", QStringLiteral("l'\u00E9t\u00E9 d'or"), QStringLiteral("lete_dor")},
        {"only the first 40 characters", QStringLiteral("abcdefghij abcdefghij abcdefghij abcdefghij tail"),
         QStringLiteral("abcdefghij_abcdefghij_abcdefghij_abcdefg")},
        // 45 accented letters of two code points each: 40 of them count.
        {"characters as the user sees them", decomposedE.repeated(45), QStringLiteral("e").repeated(40)},
        // A thumb of another skin tone is one character of four UTF-16 units.
        {"an emoji counts once", QStringLiteral("a").repeated(38) + QStringLiteral("\U0001F44D\U0001F3FD") + "bc",
         QStringLiteral("a").repeated(38) + QStringLiteral("_b")},
    };
    for (const auto& row : rows) {
        const QString stem = resultFileStem(row.prompt);
        QString slug, uuid;
        ASSERT_TRUE(splitStem(stem, &slug, &uuid)) << row.name << ": " << qPrintable(stem);
        EXPECT_EQ(slug, row.slug) << row.name;
        // Another save of the same prompt gets another name.
        QString otherUuid;
        ASSERT_TRUE(splitStem(resultFileStem(row.prompt), &slug, &otherUuid));
        EXPECT_NE(uuid, otherUuid) << row.name;
    }
}

TEST(ResultViewerFontsTest, TheViewerFontsResolveToAnInstalledFace)
{
    for (const char* name : {"Nebula", "PirulenRg"}) {
        const QFont font = platform::ui::fontNamed(QString::fromLatin1(name), 13);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Ferrite Core DX")) << name;
    }
}

class SaveFlowTest : public ViewerTest {
protected:
    // The before/after viewer over the window, shown and laid out.
    UpscaleImageHost& openViewer(const QString& prompt = {})
    {
        host = new UpscaleImageHost(upscaled, prompt, original);
        present(host);
        EXPECT_TRUE(host->view() && host->view()->isVisible());
        return *host;
    }

    void clickSave()
    {
        QTest::mouseClick(host->view()->saveButton(), Qt::LeftButton);
        clock().runPending();
    }

    // The PNG the picker was asked to export.
    QString exportedSource() const
    {
        return picker->requests().isEmpty() ? QString() : picker->requests().last().sourcePath;
    }

    const QImage upscaled = picture(400, 300, QColor(200, 40, 40), QColor(40, 40, 200));
    const QImage original = picture(200, 150, QColor(20, 160, 20), QColor(220, 220, 20));
    QPointer<UpscaleImageHost> host;
};

TEST_F(SaveFlowTest, APickedPlaceGetsThePictureAndTheHudSaysSoForOneAndAHalfSeconds)
{
    UpscaleImageHost& viewer = openViewer(QStringLiteral("Don't panic!"));
    // The upscaled picture is saved even while the original is on screen.
    viewer.view()->toggleShowPrevious();
    clickSave();

    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].kind, platform::ui::ScriptedFilePicker::Request::Kind::save);
    const QFileInfo source(exportedSource());
    EXPECT_EQ(source.absolutePath(), QFileInfo(documents()).absoluteFilePath());
    EXPECT_EQ(source.suffix(), QStringLiteral("png"));
    QString slug;
    ASSERT_TRUE(splitStem(source.completeBaseName(), &slug));
    EXPECT_EQ(slug, QStringLiteral("dont_panic"));
    EXPECT_EQ(viewer.prompt_path, source.completeBaseName());
    QImage written(source.absoluteFilePath(), "PNG");
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), upscaled);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
    EXPECT_EQ(hudText(&viewer), QStringLiteral("Saving..."));

    ASSERT_TRUE(picker->respond(QStringLiteral("/chosen/place.png")));
    clock().runPending();
    EXPECT_FALSE(QFile::exists(source.absoluteFilePath()));
    EXPECT_EQ(hudText(&viewer), QStringLiteral("Photo Saved"));
    clock().advance(1.4);
    EXPECT_EQ(hudText(&viewer), QStringLiteral("Photo Saved"));
    clock().advance(0.2);
    clock().runPending();
    EXPECT_EQ(hudText(&viewer), QString());
    EXPECT_EQ(filesIn(documents()), QStringList());
    // The viewer stays open.
    EXPECT_TRUE(platform::ui::Presenter::isPresented(&viewer));
}

TEST_F(SaveFlowTest, ACancelOrAFailedCopyHidesTheHudAtOnceAndLeavesNoCopyBehind)
{
    const struct {
        const char* name;
        bool copyFails;
    } rows[] = {{"cancel", false}, {"copy to the chosen place failed", true}};
    UpscaleImageHost& viewer = openViewer();
    for (const auto& row : rows) {
        clickSave();
        const QString source = exportedSource();
        ASSERT_TRUE(QFile::exists(source)) << row.name;
        // The upscale screen's empty prompt names the file from the fallback slug.
        QString slug;
        ASSERT_TRUE(splitStem(QFileInfo(source).completeBaseName(), &slug)) << row.name;
        EXPECT_EQ(slug, QStringLiteral("kestrune")) << row.name;
        EXPECT_EQ(hudText(&viewer), QStringLiteral("Saving...")) << row.name;

        ASSERT_TRUE(row.copyFails ? picker->respondWithCopyFailure(QStringLiteral("/read-only/x.png"))
                                  : picker->respond(std::nullopt));
        clock().runPending();
        EXPECT_EQ(hudText(&viewer), QString()) << row.name;
        EXPECT_FALSE(QFile::exists(source)) << row.name;
        clock().runAll();
        EXPECT_EQ(hudText(&viewer), QString()) << row.name;
    }
    EXPECT_EQ(picker->requests().size(), 2);
    EXPECT_EQ(filesIn(documents()), QStringList());
}

TEST_F(SaveFlowTest, APictureThatCannotBeWrittenGetsNoPickerAndTheHudGoes)
{
    UpscaleImageHost& viewer = openViewer(QStringLiteral("harbour at dawn"));

    // Documents is a plain file here, so nothing can be written into it.
    const QString folder = documents();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    clickSave();
    EXPECT_TRUE(picker->requests().isEmpty());
    clock().runAll();
    EXPECT_EQ(hudText(&viewer), QString());
    EXPECT_EQ(PDLProgressHUD::hudForView(&viewer), nullptr);

    // No PNG form at all: an empty picture.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    ResultFileSaving saving(&viewer);
    EXPECT_FALSE(saving.saveImageToFile(QImage(), resultFileStem(QStringLiteral("x"))));
    clock().runAll();
    EXPECT_TRUE(picker->requests().isEmpty());
    EXPECT_EQ(PDLProgressHUD::hudForView(&viewer), nullptr);
    EXPECT_EQ(filesIn(folder), QStringList());
}
