vl_add_test(app_sidebar_tabbar_tests WIDGETS
  LIBS vl_ui
  SOURCES SidebarTabBarTest.cpp)
