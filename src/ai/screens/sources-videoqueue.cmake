vl_sources(UI VideoQueueViewLogic.cpp VideoQueueViewParts.cpp VideoQueueView.cpp VideoQueueViewHost.cpp ImagePicker.cpp)
