# Screens of the HOME and PROJECTS tabs.
vl_screenshot_screens(registerProjectsScreens ProjectsScreens.cpp)
vl_screenshot_screens(registerHomeScreens HomeScreens.cpp)
