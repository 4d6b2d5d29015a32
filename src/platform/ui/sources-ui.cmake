vl_sources(UI Presenter.cpp FilePicker.cpp ScriptedFilePicker.cpp)
