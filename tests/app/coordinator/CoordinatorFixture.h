// Shared set-up of the coordinator tests: fresh singletons over the test's
// services, an editor registered with an application delegate, recorded
// presentations and a scripted file picker.
#pragma once

#include "ai/video/ModelManager.h"
#include "app/AppDelegate.h"
#include "app/KestruneManager.h"
#include "common/VersionTracker.h"
#include "ai/image/KestruneUser.h"
#include "editor/MainViewController.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/DocumentManager.h"
#include "support/SharedStores.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <memory>

// Base for tests that drive a live editor and look at what it presents. SetUp launches the
// application and then wipes the traces of the launch, so the recorder holds only what the test
// itself causes.
class CoordinatorFixture : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Shared instances outlive a test, so they are reset before anything here can use them,
        // and again in TearDown.
        resetSingletons();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        // Must exist before the editor, because the loop below finds the screens shown at launch
        // through its records.
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        app = std::make_unique<AppDelegate>();
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        // The editor brings up the tab bar at launch; each test starts from
        // the editor alone.
        for (const auto& record : recorder->presentations)
            if (record.screen)
                platform::ui::Presenter::dismiss(record.screen, false);
        clock().runAll();
        // Objects released with deleteLater() are destroyed only when their deferred delete event
        // is delivered; sending those events here does it without returning to an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared last, since dismissing the launch screens can itself be recorded.
        recorder->presentations.clear();
        recorder->dismissals.clear();
        ModelManager::resetShared();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of creation. Tasks left on the clock then run while the
        // scripted picker and the in-memory pasteboard are still in place, and the singletons go
        // last.
        editor.reset();
        app.reset();
        recorder.reset();
        clock().runAll();
        platform::ui::FilePicker::setOverride(nullptr);
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        resetSingletons();
    }

    static void resetSingletons()
    {
        KestruneManager::resetShared();
        DocumentManager::resetShared();
        ElementStore::resetShared();
        SessionManager::resetShared();
        platform::PhotoLibrary::resetShared();
        ModelManager::resetShared();
        VersionTracker::resetShared();
        KestruneUser::resetShared();
    }

    // Class names in the order of presentation, with repeats kept, so a test can compare the whole
    // sequence.
    QStringList presentedClasses() const
    {
        QStringList names;
        for (const auto& record : recorder->presentations)
            names.append(record.className);
        return names;
    }

    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<MainViewController> editor;
    // Links are recorded, not opened.
    platform::ui::LinkRecorder links;
};
