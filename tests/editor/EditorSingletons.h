// Every shared store the editor's first load touches, put back to a fresh
// state between tests that build the whole editor, and the fixture those
// tests share.
#pragma once

#include "app/AppDelegate.h"
#include "editor/MainViewController.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/SharedStores.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <optional>

#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "app/KestruneManager.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "common/VersionTracker.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"

namespace editor_test {

inline void resetSingletons()
{
    KestruneManager::resetShared();
    DocumentManager::resetShared();
    ElementStore::resetShared();
    SessionManager::resetShared();
    OELoadManager::resetShared();
    KestruneData::resetShared();
    CloudManager::resetShared();
    platform::PhotoLibrary::resetShared();
    ModelManager::resetShared();
    VersionTracker::resetShared();
    KestruneUser::resetShared();
}

// A program around the editor: fresh shared stores, an application delegate,
// and presentations recorded rather than shown (the editor presents the tab
// bar at launch). The editor is destroyed first; pending main-queue work
// runs out before the stores are reset again.
class EditorTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        resetSingletons();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(false);
        app = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        editor.reset();
        app.reset();
        recorder.reset();
        clock().runAll();
        platform::ui::setIdiomOverride(std::nullopt);
        resetSingletons();
    }

    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<MainViewController> editor;
};

} // namespace editor_test
