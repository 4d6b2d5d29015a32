// The prompt-to-image screen driven through its widgets against a scripted
// server on 127.0.0.1 and the virtual clock: the model choice and its limit,
// what each model is sent for the typed prompt, style and aspect, what a
// result leaves behind (the picture shown, the library asset, the project
// and its model text, `fileURL`), AI Magic, a cancel followed by a new
// create, and a stored job resumed by the next screen.
#include "KestruneControllerFixture.h"

#include "ai/image/DemoStylesView.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/ImageRequest.h"
#include "ai/image/requests/PromptMagic.h"
#include "catalogue/StyleType.h"
#include "widgets/controls/WordSphere.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace controller_test;
using image_test::png;
using image_test::reply;
using testing_support::LoopbackServer;

namespace {

const char* const imagenPath = "/v1/locations/us-central1/models/imagen-3.0-generate-002:generateImages";

LoopbackServer::Response prediction(const QString& status, const QString& output = {})
{
    QJsonObject o{{"id", "pred7"}, {"status", status}};
    if (!output.isEmpty())
        o.insert("output", output);
    return LoopbackServer::Response::json(o);
}

LoopbackServer::Response imagenAnswer(const QByteArray& picture)
{
    return LoopbackServer::Response::json(QJsonObject{
        {"images", QJsonArray{QJsonObject{{"mimeType", "image/png"},
                                          {"bytesBase64Encoded", QString::fromLatin1(picture.toBase64())}}}}});
}

QPushButton* button(QWidget* screen, const QString& name) { return screen->findChild<QPushButton*>(name); }

} // namespace

class KestruneControllerTest : public ControllerTest {
protected:
    // Every service ends with a picture; Leonardo and Luma after one poll
    // that finds the job still running.
    void scriptSuccess(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            script.add("/v1/predictions", {prediction("succeeded", pictureUrl())});
            script.add(imagenPath, {imagenAnswer(png(5, 4))});
            script.callable("get_image_openaix",
                            {reply(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", pictureUrl()}}}}})});
            script.callable("create_image_leonardo2",
                            {reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L1"}}}})});
            script.callable("create_image_leonardo_elements",
                            {reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L2"}}}})});
            script.callable("get_image_leonardo",
                            {reply(QJsonObject{{"generations_by_pk", QJsonObject{{"status", "PENDING"}}}}),
                             reply(QJsonObject{
                                 {"generations_by_pk",
                                  QJsonObject{{"status", "COMPLETE"},
                                              {"generated_images", QJsonArray{QJsonObject{{"url", pictureUrl()}}}}}}})});
            script.callable("delete_image_leonardo", {reply(QJsonObject{})});
            script.callable("create_image_luma", {reply(QJsonObject{{"id", "M1"}})});
            script.callable("get_image_luma",
                            {reply(QJsonObject{{"state", "dreaming"}}),
                             reply(QJsonObject{{"state", "completed"}, {"assets", QJsonObject{{"image", pictureUrl()}}}})});
        }
    }

    // The prompt text and the aspect the model's service received.
    QString sentPrompt(IMAGE_MODELS model) const
    {
        switch (model) {
        case IMAGE_MODELS::flux:
            return bodies("/v1/predictions").value(0).value("input").toObject().value("prompt").toString();
        case IMAGE_MODELS::sdxl:
            return bodies(imagenPath).value(0).value("prompt").toString();
        case IMAGE_MODELS::dalle:
            return sent("get_image_openaix").value(0).value("prompt").toString();
        case IMAGE_MODELS::luma:
            return sent("create_image_luma").value(0).value("prompt").toString();
        default: {
            const QJsonObject plain = sent("create_image_leonardo2").value(0);
            return plain.isEmpty() ? sent("create_image_leonardo_elements").value(0).value("prompt").toString()
                                   : plain.value("prompt").toString();
        }
        }
    }
    QString sentAspect(IMAGE_MODELS model) const
    {
        switch (model) {
        case IMAGE_MODELS::flux:
            return bodies("/v1/predictions").value(0).value("input").toObject().value("aspect_ratio").toString();
        case IMAGE_MODELS::sdxl:
            return bodies(imagenPath).value(0).value("aspectRatio").toString();
        case IMAGE_MODELS::dalle:
            return sent("get_image_openaix").value(0).value("imageSize").toString();
        case IMAGE_MODELS::luma:
            return sent("create_image_luma").value(0).value("aspectRatio").toString();
        default: {
            QJsonObject o = sent("create_image_leonardo2").value(0);
            if (o.isEmpty())
                o = sent("create_image_leonardo_elements").value(0);
            return QStringLiteral("%1x%2").arg(o.value("width").toInt()).arg(o.value("height").toInt());
        }
        }
    }

    // One style in the catalogue, chosen on the screen by its icon.
    void chooseStyle(KestruneController* controller, int id)
    {
        for (QPushButton* icon : controller->styleIcons)
            if (ViewHelpers::viewTag(icon) == id)
                icon->click();
    }
};

TEST_F(KestruneControllerTest, ModelButtonsChooseTheModelItsLimitAndTheStyleDemos)
{
    // Whatever was chosen last time, a new screen starts with FLUX.
    user().imageModel = IMAGE_MODELS::leonardo;
    KestruneController* controller = open();
    EXPECT_EQ(user().imageModel, IMAGE_MODELS::flux);
    EXPECT_EQ(controller->promptLimit(), 4000);
    EXPECT_TRUE(controller->flux_button->property("chosen").toBool());
    EXPECT_FALSE(controller->styleDemosButton->isVisible());

    struct Row {
        const char* button;
        IMAGE_MODELS model;
        int limit;
        bool styleDemos;  // the style demos button is visible afterwards
    };
    // In order: the demos button appears with a Leonardo model or Luma and
    // stays when FLUX is chosen again.
    const Row rows[] = {
        {"DALLE_button", IMAGE_MODELS::dalle, 4000, false},
        {"SDXL_button", IMAGE_MODELS::sdxl, 2000, false},
        {"Leonardo_button", IMAGE_MODELS::leonardo, 1000, true},
        {"flux_button", IMAGE_MODELS::flux, 4000, true},
        {"anime_button", IMAGE_MODELS::leonardo_anime, 1000, true},
        {"fast_button", IMAGE_MODELS::luma, 4000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        QPushButton* clicked = button(controller, row.button);
        ASSERT_NE(clicked, nullptr);
        QTest::mouseClick(clicked, Qt::LeftButton);
        EXPECT_EQ(user().imageModel, row.model);
        EXPECT_EQ(controller->promptLimit(), row.limit);
        EXPECT_EQ(controller->styleDemosButton->isVisible(), row.styleDemos);
        for (QPushButton* other : controller->findChildren<QPushButton*>()) {
            if (other->property("chosen").isValid() && other->objectName().endsWith("_button")) {
                EXPECT_EQ(other->property("chosen").toBool(), other == clicked) << other->objectName().toStdString();
            }
        }
    }

    // The style demos open over the screen, without their buttons.
    const qsizetype presented = recorder->presentations.size();
    QTest::mouseClick(controller->styleDemosButton, Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), presented + 1);
    auto* demos = qobject_cast<DemoStylesView*>(recorder->presentations.last().screen.data());
    ASSERT_NE(demos, nullptr);
    EXPECT_TRUE(demos->hideButtons);
    EXPECT_EQ(recorder->presentations.last().preferredContentSize, QSize(1500, 1200));
    platform::ui::Presenter::dismiss(demos, false);
    clock().runPending();

    // The limit in force is the model's: with Kestrune XL, pasting 1010
    // characters keeps 994 and shows the limit text.
    QTest::mouseClick(controller->Leonardo_button, Qt::LeftButton);
    type(controller, QString(1010, 'x'));
    EXPECT_EQ(controller->textView->toPlainText().size(), 994);
    EXPECT_TRUE(controller->promptErrorLabel->isVisible());
    EXPECT_EQ(controller->promptErrorLabel->text(), "1000 char limit");
}

TEST_F(KestruneControllerTest, EachModelIsSentThePromptStyleAndAspectAndItsResultIsKept)
{
    StyleType style;
    style.styleID = 4;
    style.name = "Oil";
    style.keys = "oil, canvas";
    style.elementID = "el-oil";
    style.weight = 0.4f;
    KestruneData::shared().styleTypes = {style};
    const QString typed = "fox // in snow";
    const QString composed = typed + " :: oil, canvas";
    const QString stripped = "fox " + QString(10, ' ');

    struct Row {
        const char* button;
        IMAGE_MODELS model;
        QPushButton* KestruneController::*aspect;
        QString sent;
        QString sentAspect;
        QString lastPrompt;   // also the prompt saved with the picture
        QString promptField;  // the screen's `prompt`, which the project keeps
        const char* modelText;
        QSize shown;
    };
    const Row rows[] = {
        {"flux_button", IMAGE_MODELS::flux, &KestruneController::portraitButton, stripped + " :: oil, canvas", "9:16",
         composed, typed, "flux", {8, 6}},
        {"DALLE_button", IMAGE_MODELS::dalle, &KestruneController::landscapeButton2, stripped + " :: oil, canvas",
         "1024x768", composed, composed, "dalle", {8, 6}},
        {"SDXL_button", IMAGE_MODELS::sdxl, &KestruneController::squareButton, stripped + " :: oil, canvas", "1:1",
         composed, composed, "imagen", {5, 4}},
        {"Leonardo_button", IMAGE_MODELS::leonardo, &KestruneController::portraitButton2, stripped, "768x1360", typed,
         typed, "leonardo", {8, 6}},
        {"anime_button", IMAGE_MODELS::leonardo_anime, &KestruneController::landscapeButton, stripped, "1360x768",
         typed, typed, "leonardo", {8, 6}},
        {"fast_button", IMAGE_MODELS::luma, &KestruneController::portraitButton2, stripped, "3:4", typed, typed, "luma",
         {8, 6}},
    };
    scriptSuccess(int(std::size(rows)));
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        KestruneUser::resetShared();
        server.clearRequests();
        KestruneController* controller = open();
        QTest::mouseClick(button(controller, row.button), Qt::LeftButton);
        chooseStyle(controller, 4);
        ASSERT_EQ(controller->frame().styleID, 4);
        QTest::mouseClick(controller->*row.aspect, Qt::LeftButton);
        type(controller, typed);
        create(controller);

        // Busy: placeholder under the word sphere, cancel button, no result buttons.
        EXPECT_TRUE(controller->isRequestRunning());
        EXPECT_NE(controller->uiHostController, nullptr);
        EXPECT_NE(controller->cancelButton, nullptr);
        EXPECT_FALSE(controller->outputView->image().isNull());
        EXPECT_FALSE(controller->createVideoButton->isVisible());
        EXPECT_EQ(user().tempPrompt, typed);

        ASSERT_TRUE(runUntilIdle(controller)) << controller->frame().prompt.toStdString();
        ++made;
        EXPECT_EQ(sentPrompt(row.model), row.sent);
        EXPECT_EQ(sentAspect(row.model), row.sentAspect);
        EXPECT_EQ(user().lastPrompt, row.lastPrompt);
        EXPECT_EQ(user().promptHistory, row.lastPrompt + "\n\n");
        EXPECT_EQ(controller->frame().prompt, row.promptField);

        // The result: shown fitted, tappable, with the buttons that go on from it.
        EXPECT_EQ(controller->outputView->image().size(), row.shown);
        EXPECT_EQ(controller->outputView->contentMode(), KestruneControllerOutputView::ContentMode::aspectFit);
        EXPECT_TRUE(controller->outputView->userInteractionEnabled);
        EXPECT_TRUE(controller->createVideoButton->isVisible());
        EXPECT_TRUE(controller->upscaleButton->isVisible());
        EXPECT_EQ(controller->uiHostController, nullptr);
        EXPECT_TRUE(controller->createButton->isEnabled());
        EXPECT_TRUE(controller->frame().isComplete);
        EXPECT_EQ(stored(ImageGenerator::statusKey), "NONE");

        // Saved to the library with its prompt (access asked for at the first
        // save) and made a project of the screen's prompt and the model's name.
        EXPECT_EQ(assetCount(), made);
        EXPECT_EQ(platform::PhotoLibrary::shared().promptCount(), 1);
        {
            const platform::PhotoAsset saved = platform::PhotoLibrary::shared().assets().last();
            QFile file(platform::PhotoLibrary::shared().filePath(saved));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains(row.lastPrompt.toUtf8())) << "the prompt is in the saved file";
        }
        ASSERT_TRUE(controller->fileURL.has_value());
        const ProjectRecord project = readProject(controller->fileURL->toLocalFile());
        EXPECT_EQ(project.prompt, row.promptField);
        EXPECT_EQ(project.ipPrompt, row.promptField);
        EXPECT_EQ(project.model, row.modelText);
        close(controller);
    }
}

TEST_F(KestruneControllerTest, AResultNotMadeAProjectLeavesNoProjectBehindIt)
{
    scriptSuccess(3);
    KestruneController* controller = open();
    const qsizetype presented = recorder->presentations.size();
    // A tap before the first result does nothing.
    QTest::mouseClick(controller->outputView, Qt::LeftButton);
    EXPECT_EQ(recorder->presentations.size(), presented);

    type(controller, "a quiet harbour");
    create(controller);
    ASSERT_TRUE(runUntilIdle(controller));
    ASSERT_TRUE(controller->fileURL.has_value());
    EXPECT_EQ(projects().size(), 1);

    // Without the project setting the next result has no project: the
    // viewer must not offer the first one.
    SessionManager::shared().defaultAutosaveProject = false;
    create(controller);
    ASSERT_TRUE(runUntilIdle(controller));
    EXPECT_FALSE(controller->fileURL.has_value());
    EXPECT_EQ(projects().size(), 1);
    EXPECT_EQ(assetCount(), 2);

    QTest::mouseClick(controller->outputView, Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), presented + 1);
    auto* viewer = qobject_cast<OrvineImageHost*>(recorder->presentations.last().screen.data());
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->fileURL.has_value());
    EXPECT_EQ(viewer->prompt, "a quiet harbour");
    EXPECT_EQ(viewer->image.size(), QSize(8, 6));
    EXPECT_EQ(viewer->delegate, static_cast<KestruneImageDelegate*>(controller));
    platform::ui::Presenter::dismiss(viewer, false);
    clock().runPending();

    // With both settings off a result is shown and neither saved nor made a project.
    SessionManager::shared().defaultAutosave = false;
    create(controller);
    ASSERT_TRUE(runUntilIdle(controller));
    EXPECT_EQ(assetCount(), 2);
    EXPECT_EQ(projects().size(), 1);
    EXPECT_EQ(controller->resultImage().size(), QSize(8, 6));
}

TEST_F(KestruneControllerTest, AIMagicExplainsShortIdeasAndRewritesLongerOnes)
{
    script.callable("get_prompt_magic", {reply("a lighthouse on a cliff at dusk, oil painting"),
                                         image_test::failure()});
    KestruneController* controller = open();
    const QString placeholder = QString::fromLatin1(KestruneController::startText);
    struct Row {
        const char* name;
        QString text;
    };
    const Row explained[] = {{"empty", ""}, {"two characters", "ab"}, {"the placeholder", placeholder}};
    for (const Row& row : explained) {
        SCOPED_TRACE(row.name);
        const int before = int(sheets->presented.size());
        controller->textView->setPlainText(row.text);
        QTest::mouseClick(controller->aiMagicButton, Qt::LeftButton);
        ASSERT_EQ(sheets->presented.size(), before + 1);
        EXPECT_EQ(sheets->presented.last().title, QString("AI Magic"));
        EXPECT_EQ(sheets->presented.last().message, QString::fromLatin1(PromptMagic::alertMessage));
        EXPECT_EQ(sheets->presented.last().actionTitles, QStringList{"OK"});
    }
    EXPECT_EQ(requestsTo("/fn/get_prompt_magic"), 0);

    // 501 characters send the first 499; the answer replaces the text.
    const QString idea = QString(501, 'l');
    type(controller, idea);
    QTest::mouseClick(controller->aiMagicButton, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return controller->textView->toPlainText().startsWith("a lighthouse"); }));
    EXPECT_EQ(sent("get_prompt_magic").value(0).value("prompt").toString(), idea.left(499));
    EXPECT_EQ(controller->frame().prompt, "a lighthouse on a cliff at dusk, oil painting");

    // A failure keeps the idea in the view.
    type(controller, "a fox");
    QTest::mouseClick(controller->aiMagicButton, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/fn/get_prompt_magic") == 2 && *http->inFlight == 0; }));
    clock().runPending();
    EXPECT_EQ(controller->textView->toPlainText(), "a fox");
    EXPECT_EQ(controller->frame().prompt, "a fox");
}

TEST_F(KestruneControllerTest, CancelThenANewCreateGivesOneResult)
{
    // Each job is answered "PENDING" once; the second job completes at its second poll.
    using image_test::reply;
    const QJsonObject pending{{"generations_by_pk", QJsonObject{{"status", "PENDING"}}}};
    script.callable("create_image_leonardo2",
                    {reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L1"}}}}),
                     reply(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", "L2"}}}})});
    script.callable("get_image_leonardo",
                    {reply(pending), reply(pending),
                     reply(QJsonObject{{"generations_by_pk",
                                        QJsonObject{{"status", "COMPLETE"},
                                                    {"generated_images",
                                                     QJsonArray{QJsonObject{{"url", pictureUrl()}}}}}}})});
    script.callable("delete_image_leonardo", {reply(QJsonObject{})});
    KestruneController* controller = open();
    QTest::mouseClick(controller->Leonardo_button, Qt::LeftButton);
    type(controller, "first lighthouse");
    create(controller);
    // The job is stored and its first poll is waiting.
    ASSERT_TRUE(runUntil([&] { return stored(ImageGenerator::statusKey) == "PENDING"; }));
    ASSERT_NE(controller->cancelButton, nullptr);
    QTest::mouseClick(controller->cancelButton.data(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(controller->cancelButton, nullptr);
    EXPECT_EQ(controller->uiHostController, nullptr);
    EXPECT_TRUE(controller->createButton->isEnabled());
    EXPECT_TRUE(controller->frame().createCancelled);
    EXPECT_EQ(stored(ImageGenerator::statusKey), "NONE");

    // Within the 2 s of the cancelled job's next poll, a new create.
    type(controller, "second lighthouse");
    create(controller);
    ASSERT_TRUE(runUntilIdle(controller));
    // The deletion of the completed job; then any late poll of the
    // cancelled one would come due.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/fn/delete_image_leonardo") == 1 && *http->inFlight == 0; }));
    clock().advance(5);
    settle([] { return true; });
    clock().runPending();
    EXPECT_EQ(assetCount(), 1);
    EXPECT_EQ(projects().size(), 1);
    EXPECT_EQ(readProject(controller->fileURL->toLocalFile()).prompt, "second lighthouse");
    // One status call per job poll: the cancelled job was never polled again.
    const QList<QJsonObject> polls = sent("get_image_leonardo");
    ASSERT_EQ(polls.size(), 3);
    EXPECT_EQ(polls[0].value("generationId").toString(), "L1");
    EXPECT_EQ(polls[1].value("generationId").toString(), "L2");
    EXPECT_EQ(polls[2].value("generationId").toString(), "L2");
    // The deletion names the job that completed.
    EXPECT_EQ(sent("delete_image_leonardo").value(0).value("generationId").toString(), "L2");
}

TEST_F(KestruneControllerTest, AStoredJobResumesOnTheNextScreen)
{
    scriptSuccess();
    KestruneController* first = open();
    QTest::mouseClick(first->fast_button, Qt::LeftButton);
    type(first, "harbour at night");
    create(first);
    ASSERT_TRUE(runUntil([&] { return stored(ImageGenerator::statusKey) == "dreaming"; }));
    close(first);
    ASSERT_EQ(screen_, nullptr);
    // A closed screen polls no more; the job stays stored.
    const int polls = requestsTo("/fn/get_image_luma");
    clock().advance(6);
    settle([] { return true; });
    EXPECT_EQ(requestsTo("/fn/get_image_luma"), polls);
    EXPECT_EQ(stored(ImageGenerator::statusKey), "dreaming");

    // As after a restart: the shared state starts anew.
    KestruneUser::resetShared();
    KestruneController* second = open();
    clock().advance(0.7);
    EXPECT_FALSE(second->isRequestRunning());
    clock().advance(0.05);
    EXPECT_TRUE(second->isRequestRunning());
    EXPECT_EQ(second->textView->toPlainText(), "harbour at night");
    EXPECT_EQ(user().promptHistory, "harbour at night\n\n");
    EXPECT_NE(second->uiHostController, nullptr);
    EXPECT_NE(second->cancelButton, nullptr);
    EXPECT_FALSE(second->createButton->isEnabled());

    ASSERT_TRUE(runUntilIdle(second));
    EXPECT_EQ(second->resultImage().size(), QSize(8, 6));
    EXPECT_EQ(sent("get_image_luma").last().value("generationId").toString(), "M1");
    EXPECT_EQ(stored(ImageGenerator::statusKey), "NONE");
    EXPECT_EQ(assetCount(), 1);
    // The resumed job's project is a Luma one, though the new screen starts on Flux.
    ASSERT_TRUE(second->fileURL.has_value());
    EXPECT_EQ(readProject(second->fileURL->toLocalFile()).model, "luma");
}

// The running request keeps its model: choosing another model while it
// works changes what the next create uses, not the label of this result.
TEST_F(KestruneControllerTest, AModelChosenWhileARequestRunsDoesNotRelabelItsResult)
{
    scriptSuccess();
    KestruneController* controller = open();
    QTest::mouseClick(controller->fast_button, Qt::LeftButton);
    type(controller, "lighthouse in fog");
    create(controller);
    ASSERT_TRUE(controller->isRequestRunning());
    QTest::mouseClick(button(controller, "flux_button"), Qt::LeftButton);
    EXPECT_EQ(user().imageModel, IMAGE_MODELS::flux);
    ASSERT_TRUE(runUntilIdle(controller));
    ASSERT_TRUE(controller->fileURL.has_value());
    EXPECT_EQ(readProject(controller->fileURL->toLocalFile()).model, "luma");
    EXPECT_EQ(requestsTo("/v1/predictions"), 0);
}

// A finished picture that cannot be downloaded: the busy placeholder goes
// (the previous result comes back) and an alert says what happened.
TEST_F(KestruneControllerTest, AFailedDownloadClearsThePlaceholderAndSaysSo)
{
    scriptSuccess();
    script.add("/v1/predictions", {prediction("succeeded", pictureUrl("gone.png"))});
    KestruneController* controller = open();
    QTest::mouseClick(button(controller, "flux_button"), Qt::LeftButton);
    struct Round {
        const char* name;
        QSize shownAfter;  // empty: nothing shown
    };
    for (const Round& round : {Round{"first create, picture", QSize(8, 6)}, Round{"second create, gone", QSize(8, 6)}}) {
        SCOPED_TRACE(round.name);
        const int alerts = int(sheets->presented.size());
        type(controller, "owl on a branch");
        create(controller);
        ASSERT_TRUE(runUntilIdle(controller));
        EXPECT_EQ(controller->uiHostController, nullptr);
        EXPECT_TRUE(controller->createButton->isEnabled());
        EXPECT_EQ(controller->outputView->image().size(), round.shownAfter);
        EXPECT_EQ(controller->outputView->contentMode(), KestruneControllerOutputView::ContentMode::aspectFit);
        if (std::string(round.name).find("gone") == std::string::npos) {
            EXPECT_EQ(sheets->presented.size(), alerts);
            continue;
        }
        ASSERT_EQ(sheets->presented.size(), alerts + 1);
        EXPECT_EQ(sheets->presented.last().title, QString("Error"));
        EXPECT_EQ(sheets->presented.last().message, QString::fromLatin1(ImageRequest::downloadFailedMessage));
    }
    // With no earlier result the output view is left empty.
    close(controller);
    script.add("/v1/predictions", {prediction("succeeded", pictureUrl("gone.png"))});
    KestruneController* fresh = open();
    QTest::mouseClick(button(fresh, "flux_button"), Qt::LeftButton);
    type(fresh, "owl on a branch");
    create(fresh);
    ASSERT_TRUE(runUntilIdle(fresh));
    EXPECT_TRUE(fresh->outputView->image().isNull());
    EXPECT_FALSE(fresh->outputView->userInteractionEnabled);
}

// A prompt handed to the screen before it was ever laid out (a host passes
// it on as it makes the screen) is fitted to the prompt view once the view
// has its size, not left at the smallest size.
TEST_F(KestruneControllerTest, AHandedPromptIsFittedOnFirstShow)
{
    auto* controller = new KestruneController();
    controller->loadViewIfNeeded();
    const QString prompt = "a quiet harbour at dawn, fishing boats at their moorings, gulls on the posts, mist "
                           "over the water and the first light on the roofs of the town behind";
    controller->applyPrompt(prompt);
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(controller, window.get(), options);
    screen_ = controller;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    clock().runPending();
    ASSERT_EQ(controller->textView->toPlainText(), prompt);
    EXPECT_GT(controller->textView->viewport()->height(), 100);
    EXPECT_GT(controller->fontSize, controller->minFontSize);
    EXPECT_LE(controller->fontSize, controller->maxFontSize);
}
