vl_add_test(media_pickers_tests WIDGETS
  LIBS vl_ui
  SOURCES KestrunePickerTest.cpp PhotoPickerTest.cpp ImportImageButtonTest.cpp KestrunePickerVideoTest.cpp
          AttachmentHandlerTest.cpp)
