// What every generative image tool promises, one row per tool: a create
// without a picture sends nothing and gives the button back; after cancel a
// late reply, success or failure, changes nothing and the next create runs as
// usual; a result viewer's answer reaches the owner only once the screen is
// gone. Each row also carries that tool's own checks at the same points.
#include "PromptScreenFixture.h"

#include "ai/edit/ImageEditScreen.h"
#include "ai/edit/KestruneAnalyze.h"
#include "ai/edit/KestruneExpander.h"
#include "ai/edit/KestruneRemix.h"
#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestruneImageView.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/image/UpscaleImageHost.h"
#include "ai/video/ModelManager.h"
#include "app/KestruneManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace prompt_screen_test;
using testing_support::LoopbackServer;

// Looks at direct children only, so a blur deeper in the view does not count. Unlike hasLoader it
// needs a non-null view.
bool hasBlur(QWidget* view)
{
    return !view->findChildren<feedback_detail::VisualEffectView*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Declared ahead because the callbacks in ToolRow take the fixture by reference, while the
// fixture's own expectIdle takes a ToolRow.
class PromptScreenContractTest;

// One tool and what its contract needs to know about it.
struct ToolRow {
    // Shown in the failure trace, since one test body walks through all the tools.
    const char* name = {};
    GenerativeTool tool = GenerativeTool::prompt;
    // Compared with the class name in the dismissal record when a viewer's answer closes the
    // screen.
    const char* className = {};
    // The backend function that must have received exactly one request after a cancelled create.
    const char* callable = {};
    // Typed before a create without a picture, so the picture is all that is missing.
    QString prompt = {};
    // Gives the opened screen a picture to send (and a prompt where it needs one).
    std::function<void(PromptScreenContractTest&, KestrunePromptScreen*)> load = {};
    // A reply that would show a result; its picture is served by the server.
    std::function<LoopbackServer::Response(PromptScreenContractTest&)> success = {};
    // Whether a result has been shown (a viewer, or for analyze the description).
    std::function<bool(PromptScreenContractTest&, KestrunePromptScreen*)> resultShown = {};
    // Needed for every row: expectIdle calls it without checking that it is set, unlike the
    // optional hooks below.
    std::function<bool(KestrunePromptScreen*)> requestRunning = {};
    // The tool's own checks right after that create's tap, and once it has run out.
    std::function<void(KestrunePromptScreen*)> afterTap = {};
    std::function<void(PromptScreenContractTest&, KestrunePromptScreen*)> afterNothingSent = {};
    // The tool's own checks right after the cancel tap.
    std::function<void(KestrunePromptScreen*)> afterCancelTap = {};
    // The analytics event of a shown result (empty: not checked here).
    QString createEvent = {};
    // Result viewers report to it (rows without: the tool shows no viewer).
    bool hasViewer = true;
    // A viewer's "create video" reaches the owner (otherwise it does nothing).
    bool passesVideoOn = false;
    // A viewer's "upscale" opens the upscale screen over it (otherwise nothing).
    bool opensUpscale = false;
};

// Prepares the shared state that the rows rely on, and offers the helpers their callbacks need.
// The shared photo library and manager outlive a single test, so both ends of the test reset what
// they changed.
class PromptScreenContractTest : public PromptScreenTest {
public:
    void SetUp() override
    {
        PromptScreenTest::SetUp();
        // Starts from a fresh library with access granted, so an unchanged asset count later
        // cannot be put down to a refused permission.
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        // Sounds are recorded, not played.
        KestruneManager::shared().soundPlayer = [](const QString&) { return true; };
        // The picture that successful replies point to; fetching it is a request of its own to the
        // same server, which is how a download becomes visible in the request count.
        server.on("/files/result.png", edit_test::pngResponse(filledPicture(64, 48, QColor(10, 200, 30))));
    }

    void TearDown() override
    {
        PromptScreenTest::TearDown();
        KestruneManager::shared().soundPlayer = {};
        ModelManager::resetShared();
        platform::PhotoLibrary::resetShared();
    }

    QString resultUrl() const { return server.url("/files/result.png"); }
    template <typename T>
    T* presentedScreen() const
    {
        return presented<T>();
    }
    void runAll() { clock().runAll(); }

    // Accepts null and reports no loader for it.
    static bool hasLoader(QWidget* view)
    {
        return view && !view->findChildren<BlurLoader*>(Qt::FindDirectChildrenOnly).isEmpty();
    }

    // The state a screen must return to after a create that was refused or cancelled: button
    // usable and not busy, no cancel button, no loader or blur over the picture, no request under
    // way.
    void expectIdle(const ToolRow& row, KestrunePromptScreen* screen)
    {
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_FALSE(hasLoader(screen->imageView));
        EXPECT_FALSE(hasBlur(screen->imageView));
        EXPECT_FALSE(row.requestRunning(screen));
    }

    // Ends one row's screen so that it cannot disturb the next row. Null is allowed and only
    // drains the clock and the pending deletions, for a screen that has already dismissed itself.
    void close(KestrunePromptScreen* screen)
    {
        if (screen && platform::ui::Presenter::isPresented(screen))
            platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
        // Deferred deletions are normally left to the event loop; sending them here destroys the
        // widgets before the next row opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};


// The texts of the in-window alerts on screen.
QStringList visibleAlertTexts()
{
    // Walks all widgets and not just top-level ones, because these alerts live inside a window.
    // The result holds titles, messages and any other label of each visible alert in one list.
    QStringList texts;
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<PDLAlertController*>(widget) && widget->isVisible())
            for (QLabel* label : widget->findChildren<QLabel*>())
                texts << label->text();
    return texts;
}

// Makes a row's requestRunning check for screen type T. The cast is not checked, so T must be the
// class of the row's screen or one of its bases, as with ImageEditScreen for replace, portrait and
// expand.
template <typename T>
std::function<bool(KestrunePromptScreen*)> running()
{
    return [](KestrunePromptScreen* s) { return qobject_cast<T*>(s)->isRequestRunning(); };
}

void importWithPrompt(PromptScreenContractTest& test, KestrunePromptScreen* screen, const QString& prompt);

// Replace and Portrait: a square import with a prompt, sent to the image edit callable.
ToolRow imageEditRow(const char* name, GenerativeTool tool, const char* className,
                     std::function<void(PromptScreenContractTest&, KestrunePromptScreen*)> afterNothingSent)
{
    // Fields not named here keep their defaults: no event to check, a viewer present, and no video
    // passed on.
    return {
        .name = name,
        .tool = tool,
        .className = className,
        .callable = "get_image_edit_openai",
        .prompt = QStringLiteral("a whole new picture"),
        .load = [](PromptScreenContractTest& t, KestrunePromptScreen* s) { importWithPrompt(t, s, "a night sky"); },
        .success = [](PromptScreenContractTest& t) {
            // This callable answers with a list of objects that carry a url; the other tools'
            // replies have other shapes, so each row builds its own.
            return callableAnswer(QJsonArray{QJsonObject{{"url", t.resultUrl()}}});
        },
        .resultShown = [](PromptScreenContractTest& t, KestrunePromptScreen*) {
            return t.presentedScreen<KestruneImageView>() != nullptr;
        },
        .requestRunning = running<ImageEditScreen>(),
        .afterNothingSent = std::move(afterNothingSent),
        .opensUpscale = true,
    };
}

const QList<ToolRow>& tools()
{
    // Built on the first call and shared by the tests. The callbacks receive the fixture as an
    // argument and must not store it, since each test has its own.
    static const QList<ToolRow> rows = {
        {
            .name = "upscale",
            .tool = GenerativeTool::upscale,
            .className = "KestruneUpscale",
            .callable = "clarity_upscaler",
            .load = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                qobject_cast<KestruneUpscale*>(s)->setImportedImage(filledPicture(64, 48));
            },
            .success = [](PromptScreenContractTest& t) {
                // The address sits in a list under "output", where remix and expand expect a plain
                // string.
                return callableAnswer(QJsonObject{{"output", QJsonArray{t.resultUrl()}}});
            },
            .resultShown = [](PromptScreenContractTest& t, KestrunePromptScreen*) {
                return t.presentedScreen<UpscaleImageHost>() != nullptr;
            },
            .requestRunning = running<KestruneUpscale>(),
            .afterTap = [](KestrunePromptScreen* s) {
                // The busy title is one of several, so the check asks for membership and not for
                // one fixed text.
                EXPECT_TRUE(KestruneUpscale::busyTitles().contains(s->createButton->text()));
                EXPECT_EQ(s->createButton->font(), platform::ui::fontNamed("Avenir-medium", 15));
            },
            .afterNothingSent = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                // Without a picture the screen must end up with its original title and font, not
                // with those of the busy state checked above.
                EXPECT_FALSE(qobject_cast<KestruneUpscale*>(s)->imageLoaded);
                EXPECT_EQ(s->createButton->text(), "UPSCALE");
                // The title font comes back with the title's letter spacing of 3 points.
                QFont restored = platform::ui::fontNamed("PirulenRg-Regular", 14);
                restored.setLetterSpacing(QFont::AbsoluteSpacing, 3);
                EXPECT_EQ(s->createButton->font(), restored);
            },
            .afterCancelTap = [](KestrunePromptScreen* s) {
                // Checked straight after the tap, before the clock moves, so a blur that only
                // fades out later would fail here.
                EXPECT_FALSE(hasBlur(s->imageView)) << "the blur goes at once";
            },
            .createEvent = QStringLiteral("create upscale"),
            .passesVideoOn = true,
        },
        {
            .name = "remix",
            .tool = GenerativeTool::remix,
            .className = "KestruneRemix",
            .callable = "create_image_flux_kontext",
            .load = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                qobject_cast<KestruneRemix*>(s)->importPhoto(filledPicture(640, 480));
            },
            .success = [](PromptScreenContractTest& t) {
                return callableAnswer(QJsonObject{{"output", t.resultUrl()}});
            },
            .resultShown = [](PromptScreenContractTest& t, KestrunePromptScreen*) {
                return t.presentedScreen<OrvineImageHost>() != nullptr;
            },
            .requestRunning = running<KestruneRemix>(),
            .afterTap = [](KestrunePromptScreen* s) {
                EXPECT_TRUE(KestruneRemix::busyTitles().contains(s->createButton->text()));
            },
            .afterNothingSent = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                EXPECT_FALSE(qobject_cast<KestruneRemix*>(s)->imageLoaded);
                // The image is not null even though nothing was loaded, so imageLoaded, and not
                // the image, tells whether there is something to send.
                EXPECT_FALSE(qobject_cast<KestruneRemix*>(s)->image.isNull()) << "the placeholder picture";
                EXPECT_FALSE(s->promptErrorLabel->isVisible()) << "no message";
                EXPECT_EQ(s->createButton->text(), "REMIX");
            },
            .createEvent = QStringLiteral("create remix_flux_kontext"),
            .passesVideoOn = true,
            .opensUpscale = true,
        },
        {
            .name = "analyze",
            .tool = GenerativeTool::analyze,
            .className = "KestruneAnalyze",
            .callable = "get_image_analyze",
            .load = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                qobject_cast<KestruneAnalyze*>(s)->importPhoto(filledPicture(300, 200));
            },
            .success = [](PromptScreenContractTest&) { return callableAnswer("A late lake"); },
            .resultShown = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                // Either sign counts as a result: the text differs from the start text, or the
                // second button has become usable. A late reply must therefore leave both alone.
                auto* analyze = qobject_cast<KestruneAnalyze*>(s);
                return analyze->textView->toPlainText() != QString::fromLatin1(KestruneAnalyze::startText) ||
                       analyze->createButton2->isEnabled();
            },
            .requestRunning = running<KestruneAnalyze>(),
            .afterNothingSent = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                EXPECT_FALSE(qobject_cast<KestruneAnalyze*>(s)->cameraButton->isEnabled())
                    << "no camera on this system";
            },
            .hasViewer = false,
        },
        {
            .name = "expand",
            .tool = GenerativeTool::expand,
            .className = "KestruneExpander",
            .callable = "edit_image_flux",
            .prompt = QStringLiteral("a wide valley"),
            .load = [](PromptScreenContractTest&, KestrunePromptScreen* s) {
                // The prompt comes in together with the picture here, so this row needs no
                // separate setPromptText in its load step.
                qobject_cast<KestruneExpander*>(s)->setImportedImage(filledPicture(800, 600),
                                                                     QStringLiteral("a wide valley"));
            },
            .success = [](PromptScreenContractTest& t) {
                return callableAnswer(QJsonObject{{"output", t.resultUrl()}});
            },
            .resultShown = [](PromptScreenContractTest& t, KestrunePromptScreen*) {
                return t.presentedScreen<KestruneImageView>() != nullptr;
            },
            .requestRunning = running<ImageEditScreen>(),
            .afterNothingSent = {},
            .opensUpscale = true,
        },
        imageEditRow("replace", GenerativeTool::replace, "KestruneReplace",
                     [](PromptScreenContractTest&, KestrunePromptScreen*) {
                         // The message must still be on screen after the clock has run out. The
                         // found texts are printed on failure to show what appeared instead.
                         const QStringList texts = visibleAlertTexts();
                         EXPECT_TRUE(texts.contains("Load Image")) << texts.join(" | ").toStdString();
                         EXPECT_TRUE(texts.contains("Import image or take selfie first!"));
                     }),
        imageEditRow("portrait", GenerativeTool::portrait, "KestrunePortrait", {}),
    };
    return rows;
}

TEST_F(PromptScreenContractTest, WithoutAPictureCreateSendsNothingAndGivesTheButtonBack)
{
    // Rows run one after another in a single test, so a failed ASSERT ends the test and leaves the
    // remaining tools unchecked, while a failed EXPECT goes on.
    for (const ToolRow& row : tools()) {
        SCOPED_TRACE(row.name);
        KestrunePromptScreen* screen = openTool(row.tool);
        ASSERT_TRUE(screen);
        // With the prompt in place, the missing picture is the only reason left for the create to
        // be refused.
        if (!row.prompt.isEmpty())
            screen->setPromptText(row.prompt);
        tapCreate(screen);
        if (row.afterTap)
            row.afterTap(screen);
        // The button must be back by 0.5 seconds on the test clock; running the clock dry
        // afterwards shows that no later step takes it away again.
        clock().advance(0.5);
        EXPECT_TRUE(screen->createButton->isEnabled()) << "back at the half second";
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->cancelButton);
        clock().runAll();
        expectIdle(row, screen);
        EXPECT_TRUE(sheets.presented.isEmpty());
        EXPECT_FALSE(row.resultShown(*this, screen));
        if (row.afterNothingSent)
            row.afterNothingSent(*this, screen);
        close(screen);
    }
    // Checked after the loop, so the zero covers all tools together: one request from any row
    // fails it.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(analytics->events.isEmpty());
}

TEST_F(PromptScreenContractTest, AfterCancelALateReplyChangesNothingAndTheNextCreateRunsAsUsual)
{
    for (const ToolRow& row : tools()) {
        SCOPED_TRACE(row.name);
        KestrunePromptScreen* screen = openTool(row.tool);
        row.load(*this, screen);
        clock().runAll();
        // Counted after loading, so assets that importing may have added are not taken for a saved
        // result.
        const qsizetype assets = platform::PhotoLibrary::shared().assets().size();
        struct Late {
            const char* name;
            LoopbackServer::Response reply;
        };
        // Both outcomes run on the same screen, so the second round also proves that a create can
        // start again after a cancel.
        Late lates[] = {{"late success", row.success(*this)}, {"late failure", callableFailure()}};
        for (Late& late : lates) {
            SCOPED_TRACE(late.name);
            sheets.presented.clear();
            // Each round starts its counts from zero; otherwise the second round would see the
            // first one's reply and request and its checks for exactly one would mean nothing.
            callables->replies = 0;
            server.clearRequests();
            // Holds the reply back for 300 ms so that the cancel tap comes first and the reply is
            // really late.
            late.reply.delayMs = 300;
            server.enqueue(late.reply);
            create(screen);
            // Must be fatal, because the next line clicks the button.
            ASSERT_TRUE(screen->cancelButton);
            QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
            if (row.afterCancelTap)
                row.afterCancelTap(screen);
            clock().runPending();
            expectIdle(row, screen);
            EXPECT_TRUE(screen->frame().createCancelled);

            // Waits until the late reply has arrived. Without this the checks below would pass
            // simply because nothing had happened yet.
            ASSERT_TRUE(settle([&] { return callables->replies == 1; }));
            clock().runAll();
            EXPECT_FALSE(row.resultShown(*this, screen));
            EXPECT_TRUE(sheets.presented.isEmpty()) << "no alert";
            // The one request is the create itself. Fetching result.png after the late success
            // would make it two.
            EXPECT_EQ(server.requestCount(), 1) << "nothing was downloaded";
            EXPECT_EQ(sentTo(row.callable).size(), 1);
            expectIdle(row, screen);
        }
        // Covers both rounds: neither the cancelled success nor the cancelled failure may report
        // an event.
        EXPECT_TRUE(analytics->events.isEmpty());
        EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), assets) << "nothing was saved";

        // The next create runs as usual.
        server.enqueue(row.success(*this));
        create(screen);
        // Shows that the checks above can fail: on the same screen the same kind of reply, not
        // cancelled, does produce a result.
        ASSERT_TRUE(settle([&] { return row.resultShown(*this, screen); }));
        clock().runAll();
        if (!row.createEvent.isEmpty()) {
            EXPECT_EQ(analytics->events, QStringList{row.createEvent});
        }
        // The next row expects an empty list after its cancelled rounds, so this row's event must
        // not remain.
        analytics->events.clear();
        recorder.presentations.clear();
        close(screen);
    }
}

TEST_F(PromptScreenContractTest, AViewersAnswerReachesTheOwnerOnlyOnceTheScreenIsGone)
{
    // One answer a viewer can give and what should follow. The two predicates differ: asked
    // decides whether a tool is tested with this answer, reachesOwner whether the owner then hears
    // of it.
    struct Answer {
        const char* name;
        std::function<void(KestrunePromptScreen*)> give;
        QString ownerCall;  // empty: nothing reaches the owner and the screen stays
        bool (*reachesOwner)(const ToolRow&);
        bool (*asked)(const ToolRow&);
    };
    auto always = [](const ToolRow&) { return true; };
    auto never = [](const ToolRow&) { return false; };
    const QImage result = filledPicture(30, 20, Qt::magenta);
    // A cross cast from the screen to the delegate interface; it gives null for a screen that does
    // not implement it, which is asserted before any answer is given.
    auto viewerDelegate = [](KestrunePromptScreen* s) { return dynamic_cast<KestruneImageDelegate*>(s); };
    // The callbacks capture result and viewerDelegate by reference, so they must stay within this
    // test body. Sizes in the expected calls come from the pictures passed in: the 30x20 result
    // gives "useImage 30x20 dunes".
    const Answer answers[] = {
        {"edit", [&](KestrunePromptScreen* s) { viewerDelegate(s)->editImage(result, "dunes"); },
         "useImage 30x20 dunes", always, always},
        {"open project", [&](KestrunePromptScreen* s) { viewerDelegate(s)->openProject(nullptr); }, "openProject",
         always, always},
        {"create video", [&](KestrunePromptScreen* s) { viewerDelegate(s)->createVideo(filledPicture(8, 6)); },
         "createVideo 8x6", [](const ToolRow& row) { return row.passesVideoOn; }, always},
        {"upscale", [&](KestrunePromptScreen* s) { viewerDelegate(s)->upscaleImage(result); }, QString(), never,
         always},
        {"demo prompt", [](KestrunePromptScreen* s) { s->demoImagesUsePrompt("a cat"); }, QString(), never,
         [](const ToolRow& row) { return row.tool == GenerativeTool::upscale; }},
    };
    for (const ToolRow& row : tools()) {
        if (!row.hasViewer)
            continue;
        // Five tools have a viewer. Each gets the first four answers and upscale also the demo
        // prompt, which makes 21 cases, each with a new owner and screen.
        for (const Answer& answer : answers) {
            if (!answer.asked(row))
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + answer.name);
            RecordingOwner owner;
            // Guarded pointer, because the screen may be deleted while the clock runs.
            QPointer<KestrunePromptScreen> screen = openTool(row.tool, QImage(), &owner);
            ASSERT_TRUE(viewerDelegate(screen));
            // Baselines taken after opening, so only what the answer causes is counted below.
            const qsizetype dismissals = recorder.dismissals.size();
            const qsizetype presentations = recorder.presentations.size();
            answer.give(screen);
            // Checked before the clock moves: an owner called directly from the answer would fail
            // here, even if the screen closed afterwards.
            EXPECT_TRUE(owner.calls.isEmpty()) << "nothing before the dismissal";
            clock().runAll();
            if (answer.reachesOwner(row)) {
                EXPECT_EQ(owner.calls, QStringList{answer.ownerCall});
                // Either outcome is fine: the screen has been deleted, or it still exists but is
                // no longer presented.
                EXPECT_TRUE(!screen || !platform::ui::Presenter::isPresented(screen));
                ASSERT_EQ(recorder.dismissals.size(), dismissals + 1);
                EXPECT_EQ(recorder.dismissals.last().className, row.className);
                EXPECT_FALSE(recorder.dismissals.last().animated);
                // The screen has closed itself, so only pending work and deletions are left to
                // clear before the owner goes out of scope.
                close(nullptr);
                continue;
            }
            EXPECT_TRUE(owner.calls.isEmpty());
            ASSERT_TRUE(screen);
            EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
            EXPECT_EQ(recorder.dismissals.size(), dismissals);
            // Applies to remix, expand, replace and portrait. The upscale tool itself gets the
            // same answer but must open nothing.
            if (QString(answer.name) == "upscale" && row.opensUpscale) {
                ASSERT_EQ(recorder.presentations.size(), presentations + 1);
                const platform::ui::PresentationRecord& shown = recorder.presentations.last();
                auto* upscale = qobject_cast<KestruneUpscale*>(shown.screen.data());
                ASSERT_TRUE(upscale);
                EXPECT_EQ(shown.presenter, screen);
                EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
                EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
                EXPECT_FALSE(shown.animated);
                EXPECT_TRUE(upscale->imageLoaded);
                // The new screen must receive the viewer's picture unchanged, not the one the tool
                // started from.
                EXPECT_EQ(upscale->image, result);
            } else {
                EXPECT_EQ(recorder.presentations.size(), presentations);
            }
            // This screen stayed open, so it has to be closed before its owner is destroyed at the
            // end of the case.
            close(screen);
        }
    }
}

void importWithPrompt(PromptScreenContractTest& test, KestrunePromptScreen* screen, const QString& prompt)
{
    qobject_cast<ImageEditScreen*>(screen)->importPhoto(filledPicture(300, 300));
    // Lets everything the import scheduled finish before the prompt is set, so that no later step
    // of the import can touch the text.
    test.runAll();
    screen->setPromptText(prompt);
}

} // namespace
