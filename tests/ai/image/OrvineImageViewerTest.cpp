// The generated-image viewer as the prompt screens present it: the prompt
// bubble's first shape by picture (one line for a tall picture, 20 for a
// square or wide one), the action row with Edit only for a picture kept as a
// project, Edit opening that project and reporting its library row to the
// presenting screen (a package without its data changes nothing), Create
// Video and Recreate closing the viewer, Close hiding the picture first, and
// Save exporting the generated picture.
#include "ViewerFixture.h"

#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/image/OrvineImageView.h"
#include "ai/image/ResultViewerParts.h"
#include "storage/PDLDocument.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace viewer_test;

namespace {

// The presenting screen: records what the viewer reports.
class RecordingScreen : public KestruneImageDelegate {
public:
    void editImage(const QImage&, const QString& prompt) override { calls << QStringLiteral("editImage:") + prompt; }
    void openProject(const std::shared_ptr<PDLEntry>& entry) override
    {
        calls << QStringLiteral("openProject");
        opened = entry;
    }
    void createVideo(const QImage& image) override
    {
        calls << QStringLiteral("createVideo");
        videoImage = image;
    }
    void upscaleImage(const QImage&) override { calls << QStringLiteral("upscaleImage"); }

    QStringList calls;
    std::shared_ptr<PDLEntry> opened;
    QImage videoImage;
};

// Keeps the order of the buttons, so comparing the result checks their order in the row as well as
// their texts.
QStringList titles(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (QPushButton* button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

class OrvineViewerTest : public ViewerTest {
protected:
    OrvineImageView& open(const QImage& image, const QString& prompt, std::optional<QUrl> fileURL = std::nullopt)
    {
        // The picture, prompt, project address and delegate are all set before present, which
        // shows the screen and runs the clock until nothing is left to do. The view is asked for
        // only after that.
        host = new OrvineImageHost;
        host->image = image;
        host->prompt = prompt;
        host->fileURL = std::move(fileURL);
        host->delegate = &screen;
        present(host);
        EXPECT_TRUE(host->view() && host->view()->isVisible());
        return *host->view();
    }

    // The QPointer turns null once the host is deleted, so a viewer that is already gone counts as
    // not presented and no null reaches isPresented.
    bool stillPresented() const { return host && platform::ui::Presenter::isPresented(host); }

    // A project package of `image` as the prompt screen's autosave makes it.
    QString writeProject(const QImage& image, const QString& prompt)
    {
        const std::optional<QString> path = KestruneManager::shared().createProject(image, prompt, QStringLiteral("flux"));
        // An ASSERT cannot be used in a function that returns a value, so a failure is only
        // recorded here and the caller gets an empty path.
        EXPECT_TRUE(path.has_value());
        return path.value_or(QString());
    }

    // Has to be long enough to wrap in the bubble. A prompt that fits on one line would look the
    // same in both states, and the line counts would prove nothing.
    const QString longPrompt = QStringLiteral(
        "a lighthouse on a rock in a winter storm, waves breaking over the rocks, gulls in the spray, the lamp lit "
        "against a dark sky, the keeper's house below with one warm window, long exposure, cold blue light");
    RecordingScreen screen;
    QPointer<OrvineImageHost> host;
};

TEST_F(OrvineViewerTest, ThePromptBubbleStartsWithOneLineOnlyForATallPicture)
{
    // The last row marks the limit: 1023 against 1024 already counts as tall and starts with one
    // line, while 1024 against 1024 starts expanded. Only a width below the height cuts the
    // prompt.
    const struct {
        const char* name;
        QSize size;
        bool expanded;
    } rows[] = {
        {"portrait 1024 x 1536", {1024, 1536}, false},
        {"square", {1024, 1024}, true},
        {"landscape", {1536, 1024}, true},
        {"a hair narrower than square", {1023, 1024}, false},
    };
    for (const auto& row : rows) {
        OrvineImageView& view = open(picture(row.size.width(), row.size.height(), Qt::red, Qt::blue), longPrompt);
        result_viewer::PromptBubble* bubble = view.promptBubble();
        ASSERT_TRUE(bubble->isVisible()) << row.name;
        EXPECT_EQ(view.expandPrompt, row.expanded) << row.name;
        // Comparing two truth values tests both directions: a tall picture must give exactly one
        // line, and the other shapes must not.
        EXPECT_EQ(bubble->shownLines().size() == 1, !row.expanded) << row.name;
        // Cut to one line, the prompt ends in an ellipsis.
        EXPECT_EQ(bubble->shownLines().constLast().endsWith(QChar(0x2026)), !row.expanded) << row.name;
        // Each click on the bubble switches.
        QTest::mouseClick(bubble, Qt::LeftButton);
        EXPECT_EQ(view.expandPrompt, !row.expanded) << row.name;
        EXPECT_EQ(bubble->shownLines().size() == 1, row.expanded) << row.name;
        // Each row opens a new viewer over the same window, so this one is dismissed without
        // animation and the clock run out before the next.
        platform::ui::Presenter::dismiss(host, false);
        clock().runAll();
    }
    // No prompt, no bubble.
    OrvineImageView& bare = open(picture(400, 400, Qt::red, Qt::blue), QString());
    EXPECT_FALSE(bare.promptBubble()->isVisible());
}

TEST_F(OrvineViewerTest, EditIsOfferedOnlyForAPictureKeptAsAProject)
{
    const QStringList always = {QStringLiteral("Save"), QStringLiteral("Recreate"), QStringLiteral("Upscale"),
                                QStringLiteral("Create Video")};
    // With no file address the viewer has no project to open. The button is then not created at
    // all, so editButton gives null instead of a hidden button.
    OrvineImageView& without = open(picture(300, 200, Qt::red, Qt::blue), longPrompt);
    EXPECT_EQ(titles(without.actionButtons()), always);
    EXPECT_EQ(without.editButton(), nullptr);
    platform::ui::Presenter::dismiss(host, false);
    clock().runAll();

    const QString project = writeProject(picture(300, 200, Qt::red, Qt::blue), longPrompt);
    OrvineImageView& with = open(picture(300, 200, Qt::red, Qt::blue), longPrompt, QUrl::fromLocalFile(project));
    // Edit joins at the end, so the four other actions keep their positions.
    EXPECT_EQ(titles(with.actionButtons()), always + QStringList{QStringLiteral("Edit")});
    ASSERT_TRUE(with.editButton());
    EXPECT_TRUE(with.editButton()->isVisible());
}

TEST_F(OrvineViewerTest, UpscaleOpensTheUpscaleScreenOnThePictureOnce)
{
    OrvineImageView& view = open(picture(300, 200, Qt::red, Qt::blue), longPrompt);
    // The button is picked by its place in the row. The text check stops the test if the order
    // changes, before a different action is clicked.
    QPushButton* upscale = view.actionButtons().at(2);
    ASSERT_EQ(upscale->text(), QStringLiteral("Upscale"));
    QTest::mouseClick(upscale, Qt::LeftButton);
    clock().runPending();
    // The cast gives null when another kind of screen, or none, is on top, so the assertion below
    // also checks which screen was opened.
    QPointer<KestruneUpscale> screen =
        qobject_cast<KestruneUpscale*>(platform::ui::Presenter::topmostPresented(host));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->imageLoaded);
    EXPECT_EQ(screen->image.size(), QSize(300, 200));
    // The point (2, 2) lies in the upper half of the test picture, which is red. A flipped picture
    // would give blue here.
    EXPECT_EQ(screen->image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_TRUE(view.showUpscale);

    // A second click while it is up opens nothing more; its closing frees the button.
    QTest::mouseClick(upscale, Qt::LeftButton);
    clock().runPending();
    // Had the click opened another upscale screen, that one would be on top now and the pointers
    // would differ.
    EXPECT_EQ(platform::ui::Presenter::topmostPresented(host), screen.data());
    platform::ui::Presenter::dismiss(screen, false);
    clock().runAll();
    // Qt carries out a deleteLater from an event loop, and the test returns to none here. The
    // pending deletions are therefore sent by hand; without this the QPointer could still hold the
    // closed screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
    EXPECT_FALSE(view.showUpscale);
}

TEST_F(OrvineViewerTest, EditOpensTheProjectClosesTheViewerAndReportsItsRow)
{
    const QImage generated = picture(640, 480, QColor(200, 120, 30), QColor(30, 60, 120));
    const QString project = writeProject(generated, longPrompt);
    OrvineImageView& view = open(generated, longPrompt, QUrl::fromLocalFile(project));

    QTest::mouseClick(view.editButton(), Qt::LeftButton);
    // Checked before the clock moves: the click itself must store the project address and start
    // the dismissal, while the report to the presenting screen has to wait.
    EXPECT_EQ(KestruneUser::shared().tempFileURL, QUrl::fromLocalFile(project));
    ASSERT_FALSE(recorder->dismissals.isEmpty());
    EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("OrvineImageHost"));
    EXPECT_TRUE(recorder->dismissals.last().animated);
    // The report comes once the viewer has gone.
    EXPECT_TRUE(screen.calls.isEmpty());
    clock().runAll();
    // Comparing the whole list also rules out a second report or a call to another delegate
    // method.
    ASSERT_EQ(screen.calls, QStringList{QStringLiteral("openProject")});
    ASSERT_TRUE(screen.opened);
    EXPECT_EQ(screen.opened->fileURL, project);
    EXPECT_EQ(screen.opened->state, unsigned(PDLDocument::closed));
    EXPECT_EQ(screen.opened->version, PDLFileVersion::current(project));
    ASSERT_TRUE(screen.opened->metadata);
    EXPECT_EQ(screen.opened->metadata->prompt, longPrompt);
    // The current document is known by its file name alone, without the folder, whereas the entry
    // above holds the full path.
    EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(project).fileName());
    EXPECT_FALSE(stillPresented());
}

TEST_F(OrvineViewerTest, EditOfAPackageWithoutItsDataLeavesTheViewerOpen)
{
    const QString project = writeProject(picture(300, 200, Qt::red, Qt::blue), longPrompt);
    // Only the data inside the package goes. The package folder stays, so the viewer is still
    // given a project address and still offers Edit.
    ASSERT_TRUE(QFile::remove(project + QStringLiteral("/photo.data")));
    OrvineImageView& view = open(picture(300, 200, Qt::red, Qt::blue), longPrompt, QUrl::fromLocalFile(project));
    QTest::mouseClick(view.editButton(), Qt::LeftButton);
    clock().runAll();
    EXPECT_TRUE(screen.calls.isEmpty());
    EXPECT_TRUE(recorder->dismissals.isEmpty());
    // The fixture resets the document manager before each test, so a name found here could only
    // have been set by the failed edit.
    EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, std::nullopt);
    EXPECT_TRUE(stillPresented());
}

TEST_F(OrvineViewerTest, CreateVideoRecreateAndCloseEachEndTheViewer)
{
    const QImage generated = picture(500, 500, QColor(10, 200, 90), QColor(90, 10, 200));
    const struct {
        const char* name;
        const char* control;
        QStringList reports;
        bool pictureHiddenFirst;
        bool animated;
    } rows[] = {
        {"create video", "resultCreateVideo", {QStringLiteral("createVideo")}, false, false},
        {"recreate", "resultRecreate", {}, false, true},
        {"close", "resultClose", {}, true, true},
    };
    for (const auto& row : rows) {
        // The screen and the recorder live through all rows. Without clearing them, the second row
        // would count two dismissals where one is expected.
        screen.calls.clear();
        recorder->dismissals.clear();
        OrvineImageView& view = open(generated, longPrompt);
        // The search uses the common base class, so it finds a push button and a tool button alike
        // by object name.
        auto* control = view.findChild<QAbstractButton*>(QString::fromLatin1(row.control));
        ASSERT_TRUE(control) << row.name;
        QTest::mouseClick(control, Qt::LeftButton);
        // These checks come before the clock runs, while the viewer still exists. They show the
        // state the click leaves at once, not the one after the closing.
        EXPECT_EQ(view.resetImage, row.pictureHiddenFirst) << row.name;
        EXPECT_EQ(view.pictureView()->isPictureHidden(), row.pictureHiddenFirst) << row.name;
        ASSERT_EQ(recorder->dismissals.size(), 1) << row.name;
        EXPECT_EQ(recorder->dismissals[0].animated, row.animated) << row.name;
        clock().runAll();
        // The viewer may be deleted by now, so from here on only the recording screen and the
        // guarded host pointer are read.
        EXPECT_EQ(screen.calls, row.reports) << row.name;
        EXPECT_FALSE(stillPresented()) << row.name;
    }
    // Set by the first row. The later rows report nothing, so the picture is still there after the
    // loop.
    EXPECT_EQ(screen.videoImage, generated);
    EXPECT_EQ(KestruneUser::shared().tempImage, generated);
}

TEST_F(OrvineViewerTest, SaveExportsTheGeneratedPictureNamedFromThePrompt)
{
    const QImage generated = picture(320, 240, QColor(250, 200, 0), QColor(0, 120, 250));
    OrvineImageView& view = open(generated, QStringLiteral("Don't panic!"));
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("resultSave")), Qt::LeftButton);
    clock().runPending();
    ASSERT_EQ(picker->requests().size(), 1);
    const QFileInfo source(picker->requests()[0].sourcePath);
    QString slug;
    ASSERT_TRUE(splitStem(source.completeBaseName(), &slug));
    // The apostrophe vanishes without a gap, the space becomes an underscore and the exclamation
    // mark leaves nothing behind.
    EXPECT_EQ(slug, QStringLiteral("dont_panic"));
    // PNG keeps pixels exactly, but the reader may choose another pixel format. Converting to the
    // format picture() draws in makes the comparison one of content only.
    EXPECT_EQ(QImage(source.absoluteFilePath(), "PNG").convertToFormat(QImage::Format_RGB32), generated);
    EXPECT_EQ(hudText(host), QStringLiteral("Saving..."));
    // An empty answer stands for a cancelled picker. The HUD and the exported copy must both be
    // gone afterwards.
    ASSERT_TRUE(picker->respond(std::nullopt));
    clock().runAll();
    EXPECT_EQ(hudText(host), QString());
    EXPECT_FALSE(QFile::exists(source.absoluteFilePath()));
    // Save leaves the viewer open.
    EXPECT_TRUE(stillPresented());
}
