# The remix screen, idle and busy, and the thesaurus.
vl_screenshot_screens(registerRemixScreens RemixScreens.cpp)
