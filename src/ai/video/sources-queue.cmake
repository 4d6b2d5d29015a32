vl_sources(CORE VideoQueueItem.cpp QueuePersistence.cpp VideoQueue.cpp)
