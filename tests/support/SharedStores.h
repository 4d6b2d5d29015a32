// The shared stores of the program's layers, put back to a fresh state. A
// test program that includes this header has them reset at the end of every
// test that holds ScopedServices (see SharedStateReset.h), so no store made
// during one test carries its references into the next. A program resets the
// stores of the layers it links: the build defines VISTALOOM_TEST_LINKS_<LAYER>
// for each (cmake/VistaloomTests.cmake).
#pragma once

#include "platform/photos/PhotoLibrary.h"
#ifdef VISTALOOM_TEST_LINKS_COMMON
#include "common/KestruneConfig.h"
#include "common/VersionTracker.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_CATALOGUE
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_MODEL
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_STORAGE
#include "storage/DocumentManager.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_RENDER
#include "render/KestruneCore.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_SETTINGS
#include "settings/AdManager.h"
#include "settings/CloudManager.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_MEDIA
#include "media/LivePhoto.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_AI
#include "ai/edit/ImageEditElementStore.h"
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_BROWSE
#include "browse/explore/stockphotos/ImageCache.h"
#endif
#ifdef VISTALOOM_TEST_LINKS_APP
#include "app/KestruneManager.h"
#endif
#include "support/SharedStateReset.h"

namespace testing_support {

// Callers first, the stores they lean on last, so a store going away never
// finds one it uses already gone.
inline void resetSharedStores()
{
#ifdef VISTALOOM_TEST_LINKS_APP
    KestruneManager::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_COMMON
    KestruneConfig::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_SETTINGS
    AdManager::resetShared();
    CloudManager::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_BROWSE
    ImageCache::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_AI
    VideoQueue::resetShared();
    QueuePersistence::resetShared();
    ModelManager::resetShared();
    ImageEditElementStore::resetShared();
    KestruneUser::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_MEDIA
    media::LivePhoto::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_STORAGE
    DocumentManager::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_MODEL
    SessionManager::resetShared();
    ElementStore::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_RENDER
    KestruneCore::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_CATALOGUE
    OELoadManager::resetShared();
    KestruneData::resetShared();
#endif
#ifdef VISTALOOM_TEST_LINKS_COMMON
    VersionTracker::resetShared();
#endif
    platform::PhotoLibrary::resetShared();
}

// Registered once per program, by whichever of its files includes this first.
inline const bool sharedStoresResetRegistered = (addSharedStateReset(&resetSharedStores), true);

} // namespace testing_support
