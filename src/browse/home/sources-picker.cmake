vl_sources(UI KestrunePicker.cpp)
