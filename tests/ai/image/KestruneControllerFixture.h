// The prompt-to-image screen over real requests: a scripted server (or the
// fake backend) on 127.0.0.1, the virtual clock, fresh shared stores, a
// photo library and project library under the test's own root, and a
// window the screen is presented over. Time runs from one wait of the
// program to the next, and never while an answer is on its way.
#pragma once

#include "ai/image/KestruneController.h"
#include "ai/image/KestruneControllerOutputView.h"
#include "ai/requests/ImageRequestFixture.h"
#include "app/KestruneManager.h"
#include "common/KestruneConfig.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/net/HttpClient.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ReviewRequest.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace controller_test {

// Counts the requests in flight, so the clock moves only while the program
// waits for it rather than for an answer.
class CountingHttp final : public platform::HttpClient {
public:
    Handle send(platform::HttpRequest request, Completion completion) override
    {
        ++*inFlight;
        std::shared_ptr<int> counter = inFlight;
        return HttpClient::send(std::move(request), [counter, completion](const platform::HttpResponse& response) {
            --*counter;
            completion(response);
        });
    }
    std::shared_ptr<int> inFlight = std::make_shared<int>(0);
};

// What a project package holds of its making.
struct ProjectRecord {
    QString prompt;  // the metadata's prompt
    QString model;   // the image properties' model text
    QString ipPrompt;
};

inline ProjectRecord readProject(const QString& path)
{
    ProjectRecord record;
    PDLDocument document(path);
    if (!document.open())
        return record;
    if (std::shared_ptr<PDLMetadata> metadata = document.metadata())
        record.prompt = metadata->prompt;
    if (std::shared_ptr<PDLData> data = document.data(); data && data->ipData) {
        if (const std::optional<OEImageProperties> properties = OEImageProperties::fromBinaryPlist(*data->ipData)) {
            record.model = properties->model;
            record.ipPrompt = properties->prompt;
        }
    }
    return record;
}

class ControllerTest : public image_test::ImageRequestTest {
protected:
    void SetUp() override
    {
        services().setHttp(http);
        ImageRequestTest::SetUp();
        services().settings().set(KestruneConfig::openaiHostSetting, server.baseUrl());
        resetStores();
        // The photo library starts undecided, as at every launch: the first
        // saved result asks for access.
        // Sounds are recorded, never played.
        KestruneManager::shared().soundPlayer = [this](const QString& path) {
            sounds.append(path);
            return true;
        };
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        sheets = std::make_unique<platform::ui::ActionSheetRecorder>();
        reviews = std::make_unique<platform::ui::ReviewRequestRecorder>();
        idiom = std::make_unique<platform::ui::ScopedIdiomOverride>(platform::ui::DeviceIdiom::pad);
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }

    void TearDown() override
    {
        screen_.clear();
        window.reset();
        // Lets the deferred deletions and the last delayed steps run out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().advance(5);
        idiom.reset();
        reviews.reset();
        sheets.reset();
        recorder.reset();
        resetStores();
        ImageRequestTest::TearDown();
    }

    void resetStores()
    {
        KestruneConfig::resetShared();
        KestruneManager::resetShared();
        SessionManager::resetShared();
        DocumentManager::resetShared();
        platform::PhotoLibrary::resetShared();
    }

    // A new screen presented over the window, as the generative screens are.
    KestruneController* open()
    {
        auto* controller = new KestruneController();
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(controller, window.get(), options);
        QCoreApplication::sendPostedEvents();
        clock().runPending();
        screen_ = controller;
        return controller;
    }

    // Closes the screen as its close button does; it is deleted.
    void close(KestruneController* controller)
    {
        controller->onClose();
        clock().runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types `text` into the prompt view as the user does.
    static void type(KestruneController* controller, const QString& text)
    {
        controller->textView->setFocus();
        controller->textView->setPlainText(text);
    }

    // The create tap and its 0.3 s until the request starts.
    void create(KestruneController* controller)
    {
        controller->createButton->click();
        clock().advance(0.3);
    }

    // Moves the clock from wait to wait (never while an answer is in
    // flight) until `done` holds.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 20000)
    {
        for (int step = 0; step < maxSteps; ++step) {
            if (!settle([&] { return done() || *http->inFlight == 0; }))
                return false;
            clock().runPending();
            if (done())
                return true;
            if (*http->inFlight > 0)
                continue;
            const double due = clock().nextDueTime();
            if (due < 0)
                return done();
            clock().advance(std::max(0.0, due - clock().now()));
        }
        return done();
    }
    bool runUntilIdle(KestruneController* controller)
    {
        return runUntil([controller] { return !controller->isRequestRunning() && !controller->cancelButton; });
    }

    int assetCount() { return int(platform::PhotoLibrary::shared().assets().size()); }
    QList<std::shared_ptr<PDLEntry>> projects() { return DocumentManager::shared().getSortedObjects(); }

    std::shared_ptr<CountingHttp> http = std::make_shared<CountingHttp>();
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<platform::ui::ActionSheetRecorder> sheets;
    std::unique_ptr<platform::ui::ReviewRequestRecorder> reviews;
    std::unique_ptr<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<QWidget> window;
    QPointer<KestruneController> screen_;
    QStringList sounds;
};

} // namespace controller_test
