vl_sources(AI VideoQueueItem.cpp QueuePersistence.cpp VideoQueue.cpp)
