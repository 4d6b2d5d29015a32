// The remix screen offscreen with the virtual clock: a whole remix on the
// fake backend, from the import to the viewer, the photo library (prompt
// read back through exiv2) and the project list; the style choices and what
// they send, against a scripted callable server; the error alert; the
// autosave settings. What every tool promises (a create without a picture,
// cancel and the late reply, a viewer's answers) is in the contract table.
#include "ai/edit/KestruneRemix.h"

#include "ai/image/KestruneDelegate.h"

#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/video/ModelManager.h"
#include "ai/image/ImageStylesViewHost.h"
#include "ai/image/ImageStylesView.h"
#include "app/KestruneManager.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RemixStyleType.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "storage/DocumentManager.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "EditScreenDoubles.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QBuffer>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;
using prompt_screen_test::callableFailure;

// The block comment inside this text is shown to the user but not sent: the table test below
// expects its 40 characters, from the opening slash to the closing one, to go out as 40 spaces.
// The space after it is part of the text, so every comparison with kHair needs it.
const QString kHair = QStringLiteral("Change hair color to PINK\n/* change to your favorite hair color */ ");

// A fresh QImage has undefined pixels, so it is filled before use. One flat colour is enough
// because the remix tests check sizes, not content.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Wraps the address the way the callable answers: result, then response, then output. For remix
// the output is a single string, and the screen still has to fetch the picture from it.
LoopbackServer::Response output(const QString& url)
{
    return LoopbackServer::Response::json(
        QJsonObject{{"result", QJsonObject{{"response", QJsonObject{{"output", url}}}}}});
}

// The fields the tests vary are parameters. The icon is the same for each style, so chips can only
// be told apart by their view tag.
RemixStyleType style(qint64 id, const QString& name, const QString& prompt)
{
    RemixStyleType s;
    s.styleID = id;
    s.name = name;
    s.iconPath = QStringLiteral("remix_original_icon.png");
    s.prompt = prompt;
    return s;
}

// The description exiv2 reads from a saved file's EXIF block.
QString exifDescription(const QString& path)
{
    // Opening the file does not read its tags. Without readMetadata() the EXIF block would be
    // empty and the description would look missing.
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
    if (!file.get())
        return QString();
    file->readMetadata();
    Exiv2::ExifData& exif = file->exifData();
    // findKey gives end() for an absent tag. That becomes an empty string, so a picture saved
    // without its prompt fails the comparison in the test instead of crashing it.
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription"));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString());
}

// Looks at direct children only, so a loader laid over a nested widget does not count for the view
// asked about.
bool hasLoader(QWidget* view) { return !view->findChildren<BlurLoader*>(Qt::FindDirectChildrenOnly).isEmpty(); }

// Base of the remix tests. It gives each test fresh shared objects and a result picture on the
// loopback server, and drives the screen through the real import and create steps on the virtual
// clock.
class KestruneRemixTest : public prompt_screen_test::PromptScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the server used further down belongs to it.
        PromptScreenTest::SetUp();
        KestruneManager::resetShared();
        KestruneUser::resetShared();
        SessionManager::resetShared();
        DocumentManager::resetShared();
        ModelManager::resetShared();
        KestruneData::resetShared();
        platform::PhotoLibrary::resetShared(); // undecided, as at every launch
        LoopbackServer::Response png;
        // QBuffer writes straight into png.body, so the encoded bytes are already in the response
        // when it is registered. The 48 x 32 picture is what a scripted output with this address
        // leads to.
        QBuffer buffer(&png.body);
        buffer.open(QIODevice::WriteOnly);
        filled(48, 32, QColor(220, 80, 160)).save(&buffer, "PNG");
        png.contentType = "image/png";
        server.on("/files/remixed.png", png);
    }

    // Resets the same seven shared objects as SetUp, after the base has finished. Tests write to
    // them directly (style lists, autosave flags, prompt history), and whatever stayed there would
    // leak into later tests in the same process.
    void TearDown() override
    {
        PromptScreenTest::TearDown();
        ModelManager::resetShared();
        KestruneData::resetShared();
        platform::PhotoLibrary::resetShared();
        DocumentManager::resetShared();
        SessionManager::resetShared();
        KestruneUser::resetShared();
        KestruneManager::resetShared();
    }

    KestruneRemix* open() { return openTool<KestruneRemix>(GenerativeTool::remix); }

    // The import leaves work on the virtual clock. Running it here means callers find the fitted
    // picture, the ratio and the style already in place.
    KestruneRemix* openWithPicture(const QImage& picture)
    {
        KestruneRemix* screen = open();
        screen->importPhoto(picture);
        clock().runPending();
        return screen;
    }

    void startRemix(KestruneRemix* screen) { create(screen); }

    // The index counts only viewers, in the order they were presented. Tests use a null result as
    // proof that no further viewer was opened.
    OrvineImageHost* viewer(int index = 0) const { return presented<OrvineImageHost>(index); }

    QList<QJsonObject> sent() const { return sentTo("create_image_flux_kontext"); }

    // Answers the one open alert and forgets it, so a loop can use "no sheet presented" as its
    // starting point again. The ASSERT guards first() on an empty list, but it only leaves this
    // helper; the calling test goes on.
    void dismissAlert()
    {
        ASSERT_EQ(sheets.presented.size(), 1);
        sheets.presented.first().sheet->triggerAction("OK");
        sheets.presented.clear();
        clock().runPending();
    }

    // The full way back from a request: button usable and without its busy look, cancel button and
    // loader gone, nothing running. Call it after clock().runPending(), since part of the clean-up
    // may still be scheduled.
    static void expectIdle(KestruneRemix* screen)
    {
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_FALSE(hasLoader(screen->imageView));
        EXPECT_FALSE(screen->isRequestRunning());
    }

};

// The same screen against the fake backend instead of scripted replies. The backend's own settings
// are copied into the services so that the clients find it.
class RemixWithFakeBackendTest : public KestruneRemixTest {
protected:
    void SetUp() override
    {
        KestruneRemixTest::SetUp();
        // If the backend does not start, this fatal failure in SetUp makes gtest skip the test
        // body, while TearDown still runs.
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }
    fake_backend::FakeBackend backend;
};

// Follows one remix from end to end: style and import, the busy state, the viewer, then the three
// places the result leaves a trace: photo library, project file and analytics.
TEST_F(RemixWithFakeBackendTest, AHairColourRemixIsSavedWithItsPromptListedAsAProjectAndShown)
{
    KestruneData::shared().loadRemixStyleTypes();
    const QList<RemixStyleType>& styles = KestruneData::shared().remixStyleTypes;
    // Checked with ASSERT because styles[3] is read right after and would run past the end of a
    // shorter list.
    ASSERT_GT(styles.size(), 3);
    EXPECT_EQ(styles[3].styleID, 3);
    EXPECT_EQ(styles[3].name, "Hair Color");
    EXPECT_FALSE(styles[3].prompt.isEmpty());
    // Both values are planted before the screen opens, so the end of the test can show that the
    // remix left them alone.
    KestruneUser::shared().setPromptHistory("an older prompt");
    KestruneUser::shared().lastPrompt = "the last prompt";
    // Has to come before opening: the screen takes over the picker's choice when it comes into
    // view.
    ModelManager::shared().setStyleID(3);

    KestruneRemix* screen = openWithPicture(filled(3000, 2000, QColor(40, 90, 200)));
    EXPECT_EQ(screen->viewTitle->text(), "REMIX");
    EXPECT_EQ(screen->textView->toPlainText(), kHair);
    EXPECT_EQ(screen->frame().styleKeys, styles[3].prompt);
    EXPECT_EQ(screen->aspectRatio, int(RENDER_ASPECT_RATIO::landscape));
    // The size belongs to the landscape ratio and not to the picture: 3000 x 2000 is 1.5 to 1,
    // while 1344 x 768 is 1.75 to 1.
    EXPECT_EQ(screen->image.size(), QSize(1344, 768));
    EXPECT_TRUE(screen->imageLoaded);

    QTest::mouseClick(screen->createButton, Qt::LeftButton);
    EXPECT_TRUE(KestruneRemix::busyTitles().contains(screen->createButton->text()));
    EXPECT_FALSE(screen->createButton->isEnabled());
    // The button turns busy at once, but the cancel button and the loader come 0.3 s later.
    // Stopping at 0.29 and then adding 0.01 pins both sides of that moment.
    clock().advance(0.29);
    EXPECT_FALSE(screen->cancelButton);
    clock().advance(0.01);
    ASSERT_TRUE(screen->cancelButton);
    EXPECT_EQ(screen->cancelButton->parentWidget(), screen->imageView);
    EXPECT_EQ(screen->cancelButton->size(), QSize(80, 80));
    EXPECT_TRUE(hasLoader(screen->imageView));

    // The reply comes over a real socket, so the virtual clock alone cannot bring it; settle waits
    // for the viewer. The ASSERT keeps the lines below from using a null one.
    ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
    clock().runPending();
    OrvineImageHost* shown = viewer();
    EXPECT_EQ(shown->prompt, kHair) << "the viewer gets the prompt without the instruction";
    EXPECT_FALSE(shown->image.isNull());
    // The delegate is held as its base class, whose address inside the screen may differ from the
    // screen's own. The cast makes both sides the same kind of pointer.
    EXPECT_EQ(shown->delegate, static_cast<KestruneImageDelegate*>(screen));
    EXPECT_EQ(backend.requestCount("create_image_flux_kontext"), 1);
    EXPECT_EQ(analytics->events, QStringList{"create remix_flux_kontext"});
    expectIdle(screen);

    // The photo library holds the picture with the screen's own prompt.
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    const QString file = platform::PhotoLibrary::shared().filePath(assets.first());
    EXPECT_EQ(QImage(file).size(), shown->image.size());
    // The style's instruction went to the service with the prompt but must not end up in the saved
    // picture, so the description is the text of the view alone.
    EXPECT_EQ(exifDescription(file), kHair);

    // The project is listed and is what the viewer opens.
    ASSERT_TRUE(screen->fileURL.has_value());
    EXPECT_EQ(shown->fileURL, screen->fileURL);
    const QString project = screen->fileURL->toLocalFile();
    EXPECT_GE(DocumentManager::sharedDocumentManager().indexOfEntryWithFileURL(project), 0);
    // Opened again from its path with a separate document object, so the prompt is checked as it
    // was stored and not as the screen remembers it.
    PDLDocument document(project);
    ASSERT_TRUE(document.open());
    EXPECT_EQ(document.metadata()->prompt, kHair);
    document.close();

    // This screen's prompts stay out of the history and the last prompt.
    EXPECT_EQ(KestruneUser::shared().promptHistory, "an older prompt");
    EXPECT_EQ(KestruneUser::shared().lastPrompt, "the last prompt");
    EXPECT_TRUE(sheets.presented.isEmpty());
}

// Each row opens a new screen, picks a style by picker or chip, and compares the text shown, the
// instruction kept beside it and the prompt sent. Text and instruction are joined by " :: ", and
// only when there is an instruction.
TEST_F(KestruneRemixTest, TheChosenStyleFillsThePromptAndItsInstructionTravelsWithIt)
{
    // The ids differ from the positions on purpose: id 3 is at index 1 and id 5 at index 2, so
    // looking a style up by position would fail here.
    KestruneData::shared().remixStyleTypes = {style(0, "Original", "keep the look"),
                                              style(3, "Hair Color", "only the hair"),
                                              style(5, "Plain", "")};
    const QString blankedHair = "Change hair color to PINK\n" + QString(40, ' ') + " ";
    struct Row {
        const char* name;
        int pickerStyle;  // ModelManager's choice when the screen comes into view
        int chip;         // a chip tapped afterwards; -1 none
        QString view;
        QString keys;
        QString sent;
        int highlighted;  // the chip with the border; -1 none
    };
    // A style normally fills in its name plus " style"; id 3 has its own text, kHair. The id 42
    // matches no style, so the name is empty and just " style" remains, with no instruction and no
    // chip marked.
    const Row rows[] = {
        {"hair colour from the picker", 3, -1, kHair, "only the hair", blankedHair + " :: only the hair", 3},
        {"a style without instruction", 0, 5, "Plain style", "", "Plain style", 5},
        {"a style with one", 3, 0, "Original style", "keep the look", "Original style :: keep the look", 0},
        {"an unknown picker choice", 42, -1, " style", "", " style", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // sent() reads all requests the server has kept, and each row expects exactly one.
        server.clearRequests();
        ModelManager::shared().setStyleID(row.pickerStyle);
        KestruneRemix* screen = openWithPicture(filled(500, 500, Qt::darkGreen));
        EXPECT_EQ(screen->frame().styleID, row.pickerStyle);
        ASSERT_EQ(screen->styleIcons.size(), 3);
        if (row.chip >= 0) {
            // Found by tag, which is the style id, and not by the order of the icons.
            QPushButton* chip = nullptr;
            for (QPushButton* c : screen->styleIcons)
                if (ViewHelpers::viewTag(c) == row.chip)
                    chip = c;
            ASSERT_TRUE(chip);
            chip->click();
            EXPECT_EQ(screen->frame().styleID, row.pickerStyle) << "a chip does not change the style number";
        }
        EXPECT_EQ(screen->textView->toPlainText(), row.view);
        EXPECT_EQ(screen->frame().styleKeys, row.keys);
        // Checks every chip, so a border left on the previous choice fails too. With -1 no tag
        // matches and all widths must be 0.
        for (QPushButton* chip : screen->styleIcons)
            EXPECT_EQ(ViewHelpers::layer(chip)->borderWidth(), ViewHelpers::viewTag(chip) == row.highlighted ? 2 : 0);

        // Only the request matters here. A failure ends it without a viewer or a saved picture,
        // and the alert tells when it is over.
        server.enqueue(callableFailure());
        startRemix(screen);
        ASSERT_TRUE(settle([&] { return !sheets.presented.isEmpty(); }));
        const QList<QJsonObject> data = sent();
        ASSERT_EQ(data.size(), 1);
        EXPECT_EQ(data[0].value("prompt").toString(), row.sent);
        EXPECT_EQ(data[0].value("aspectRatio").toString(), "1:1");
        dismissAlert();
        // The next row needs a screen that comes into view afresh, since that is when the picker's
        // choice is read.
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
    }
}

// The styles button opens the style picker over the screen; a style picked
// there is taken when the picker goes, as on the screen's appearance.
TEST_F(KestruneRemixTest, TheStylesButtonOpensTheStylePickerAndItsPickIsTaken)
{
    KestruneData::shared().remixStyleTypes = {style(0, "Original", "keep the look"),
                                              style(3, "Hair Color", "only the hair"),
                                              style(5, "Plain", "plain look")};
    ModelManager::shared().setStyleID(0);
    KestruneRemix* screen = openWithPicture(filled(500, 500, Qt::darkGreen));
    ASSERT_TRUE(screen->stylesButton);
    EXPECT_TRUE(screen->stylesButton->isVisible());
    // Drops the record of the remix screen itself, so that the picker is the first and only entry.
    recorder.presentations.clear();

    QTest::mouseClick(screen->stylesButton, Qt::LeftButton);
    clock().runPending();
    ASSERT_EQ(recorder.presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder.presentations[0];
    auto* picker = qobject_cast<ImageStylesViewHost*>(shown.screen.data());
    ASSERT_TRUE(picker) << shown.className.toStdString();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    EXPECT_EQ(shown.presenter, screen);

    picker->stylesView()->pick(5);
    clock().advance(1.0);
    // Objects given to deleteLater() go only when their DeferredDelete events are delivered. The
    // virtual clock does not do that, so it is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(platform::ui::Presenter::isPresented(picker));
    // Unlike a chip, which leaves the style number as it was, a pick in the picker changes the
    // number as well as the text and the instruction.
    EXPECT_EQ(screen->frame().styleID, 5);
    EXPECT_EQ(screen->textView->toPlainText(), "Plain style");
    EXPECT_EQ(screen->frame().styleKeys, "plain look");
    platform::ui::Presenter::dismiss(screen, false);
    clock().runPending();
}

// One screen runs four remixes in a row, so each also shows that the one before left it ready.
// Photo saving and project making are switched separately from showing the result.
TEST_F(KestruneRemixTest, ResultsFollowTheAutosaveSettingsAndFailuresEndTheBusyState)
{
    // A square picture sent with the ratio chosen after the import.
    KestruneRemix* screen = openWithPicture(filled(800, 800, Qt::darkYellow));
    EXPECT_EQ(screen->aspectRatio, int(RENDER_ASPECT_RATIO::square));
    // Changes only the ratio that is sent. The picture keeps its square fit from the import, so
    // the requests below carry "4:3" together with a 1024 x 1024 picture.
    QTest::mouseClick(screen->landscapeButton2, Qt::LeftButton);

    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool autosave;
        bool project;
        bool shown;
        bool alert;
    };
    // In the last row the callable succeeds but its address leads to no file. That ends quietly,
    // with neither a viewer nor an alert; the alert is for a failed callable.
    const Row rows[] = {
        {"saved and made a project", output(server.url("/files/remixed.png")), true, true, true, false},
        {"neither saved nor a project", output(server.url("/files/remixed.png")), false, false, true, false},
        {"a callable failure", callableFailure(), true, true, false, true},
        {"a missing result file", output(server.url("/files/gone.png")), true, true, false, false},
    };
    // Running totals, because viewers and saved photos pile up on the one screen. After the four
    // rows viewers is 1, 2, 2, 2 and assets stays 1.
    int viewers = 0;
    int assets = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        SessionManager::shared().defaultAutosave = row.autosave;
        SessionManager::shared().defaultAutosaveProject = row.project;
        server.enqueue(row.reply);
        startRemix(screen);
        // The reply alone is too early, because the result file is fetched after it. The second
        // condition waits for that, and the first makes sure a reply came at all.
        ASSERT_TRUE(settle([&] { return callables->replies > 0 && !screen->isRequestRunning(); }));
        callables->replies = 0;
        clock().runPending();
        expectIdle(screen);
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(sent()[0].value("aspectRatio").toString(), "4:3");
        // The first 22 characters stand before the base64 data and are cut off. The decoded size
        // shows the 800 x 800 import was enlarged to 1024 x 1024.
        const QImage jpeg = QImage::fromData(
            QByteArray::fromBase64(sent()[0].value("image").toString().mid(22).toLatin1()), "JPG");
        EXPECT_EQ(jpeg.size(), QSize(1024, 1024));

        viewers += row.shown ? 1 : 0;
        assets += row.shown && row.autosave ? 1 : 0;
        // Together with the next line this fixes the number of viewers exactly: the last expected
        // one exists and there is none after it.
        EXPECT_EQ(viewer(viewers - 1) != nullptr, viewers > 0);
        EXPECT_FALSE(viewer(viewers));
        EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), assets);
        if (row.shown) {
            EXPECT_EQ(screen->fileURL.has_value(), row.project)
                << "a result that is no project never keeps the project of an earlier one";
            EXPECT_EQ(viewer(viewers - 1)->fileURL, screen->fileURL);
        }
        if (row.alert) {
            ASSERT_EQ(sheets.presented.size(), 1);
            const platform::ui::ActionSheetRecord& alert = sheets.presented.first();
            EXPECT_EQ(alert.title, QString("Error"));
            EXPECT_EQ(alert.message, QString("Unable to process request. Please try again in a minute."));
            EXPECT_EQ(alert.actionTitles, QStringList{"OK"});
            dismissAlert();
        } else {
            EXPECT_TRUE(sheets.presented.isEmpty());
        }
    }
    // Three rows have project making switched on, but only the first also has a result, so one
    // project is listed.
    EXPECT_EQ(DocumentManager::sharedDocumentManager().getSortedObjects().size(), 1);
}

} // namespace
