vl_sources(PLATFORM_WIDGETS Presenter.cpp FilePicker.cpp ScriptedFilePicker.cpp)
