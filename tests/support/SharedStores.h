// The shared stores of the program's layers, put back to a fresh state. A
// test program that includes this header has them reset at the end of every
// test that holds ScopedServices (see SharedStateReset.h), so no store made
// during one test carries its references into the next. Only for programs
// that link the widget layer, which holds most of these stores.
#pragma once

#include "ai/edit/ImageEditElementStore.h"
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"
#include "common/KestruneConfig.h"
#include "app/KestruneManager.h"
#include "browse/explore/stockphotos/ImageCache.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "common/VersionTracker.h"
#include "media/LivePhoto.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "render/KestruneCore.h"
#include "settings/AdManager.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "support/SharedStateReset.h"

namespace testing_support {

// Callers first, the stores they lean on last, so a store going away never
// finds one it uses already gone.
inline void resetSharedStores()
{
    KestruneManager::resetShared();
    KestruneConfig::resetShared();
    AdManager::resetShared();
    CloudManager::resetShared();
    ImageCache::resetShared();
    VideoQueue::resetShared();
    QueuePersistence::resetShared();
    ModelManager::resetShared();
    ImageEditElementStore::resetShared();
    KestruneUser::resetShared();
    media::LivePhoto::resetShared();
    DocumentManager::resetShared();
    SessionManager::resetShared();
    ElementStore::resetShared();
    KestruneCore::resetShared();
    OELoadManager::resetShared();
    KestruneData::resetShared();
    VersionTracker::resetShared();
    platform::PhotoLibrary::resetShared();
}

// Registered once per program, by whichever of its files includes this first.
inline const bool sharedStoresResetRegistered = (addSharedStateReset(&resetSharedStores), true);

} // namespace testing_support
