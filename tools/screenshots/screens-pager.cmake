# The busy tile of the PROJECTS tab and the project detail pager.
vl_screenshot_screens(registerPagerScreens PagerScreens.cpp)
