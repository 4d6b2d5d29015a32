# The rating prompt shows an alert, so the widget stand-ins are compiled in
# directly, as for the other widget tests here.
vl_add_test(platform_link_tests WIDGETS
  LIBS vl_platform
  SOURCES LinkOpenerTest.cpp
          ../../../src/platform/ui/ReviewRequest.cpp
          ../../../src/platform/ui/ActionSheet.cpp
          ../../../src/platform/ui/Presenter.cpp)
