vl_sources(AI VideoQueueViewLogic.cpp VideoQueueViewWidgets.cpp VideoQueueView.cpp VideoQueueViewHost.cpp ImagePicker.cpp)
