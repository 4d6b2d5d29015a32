vl_add_test(browse_gallery_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES ImageGalleryViewTest.cpp)
