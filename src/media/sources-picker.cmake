vl_sources(MEDIA KestrunePicker.cpp)
