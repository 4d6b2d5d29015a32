# Journeys through the real main window, run once per screen size.
vl_add_journey_test(journey_harness
  LIBS vl_ui
  SOURCES Journey.cpp)
vl_add_journey_test(journey_editor_toolbar
  LIBS vl_ui
  SOURCES EditorToolbarJourneyTest.cpp)
vl_add_journey_test(journey_filters
  LIBS vl_ui
  SOURCES FiltersJourneyTest.cpp)
vl_add_journey_test(journey_help_menu
  LIBS vl_ui
  SOURCES HelpMenuJourneyTest.cpp)
