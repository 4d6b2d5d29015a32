vl_sources(UI VideoQueueViewLogic.cpp VideoQueueViewWidgets.cpp VideoQueueView.cpp VideoQueueViewHost.cpp ImagePicker.cpp)
