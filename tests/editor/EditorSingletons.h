// Every shared store the editor's first load touches, put back to a fresh
// state between tests that build the whole editor.
#pragma once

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

} // namespace editor_test
