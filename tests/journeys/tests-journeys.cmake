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
vl_add_journey_test(journey_skies_masks_undo
  LIBS vl_ui
  SOURCES SkiesMasksUndoJourneyTest.cpp)
vl_add_journey_test(journey_create_menu
  LIBS vl_ui vl_fake_backend vl_clip_encoder
  SOURCES CreateMenuJourneyTest.cpp)
vl_add_journey_test(journey_project_pager
  LIBS vl_ui vl_fake_backend
  SOURCES ProjectPagerJourneyTest.cpp)
vl_add_journey_test(journey_help_menu
  LIBS vl_ui
  SOURCES HelpMenuJourneyTest.cpp)
vl_add_journey_test(journey_panels
  LIBS vl_ui
  SOURCES PanelsJourneyTest.cpp)
vl_add_journey_test(journey_remaining_screens
  LIBS vl_ui vl_fake_backend
  SOURCES RemainingScreensJourneyTest.cpp)
vl_add_journey_test(journey_canvas_timelapse
  LIBS vl_ui
  SOURCES CanvasAndTimelapseJourneyTest.cpp)
vl_add_journey_test(journey_edits_survive
  LIBS vl_ui vl_fake_backend
  SOURCES EditsSurviveJourneyTest.cpp)
vl_add_journey_test(journey_state_sweep
  LIBS vl_ui
  SOURCES StateSweepJourneyTest.cpp)
vl_add_journey_test(journey_pictures_from_files
  LIBS vl_ui vl_fake_backend
  SOURCES PicturesFromFilesJourneyTest.cpp)
vl_add_journey_test(journey_getting_started
  LIBS vl_ui
  SOURCES GettingStartedJourneyTest.cpp)
vl_add_journey_test(journey_screen_sweep
  LIBS vl_ui vl_fake_backend
  SOURCES ScreenSweepJourneyTest.cpp)
vl_add_journey_test(journey_keys_and_focus
  LIBS vl_ui vl_fake_backend
  SOURCES KeysAndFocusJourneyTest.cpp)
vl_add_journey_test(journey_work_kept
  LIBS vl_ui vl_fake_backend
  SOURCES WorkKeptJourneyTest.cpp)
vl_add_journey_test(journey_panels_follow_edits
  LIBS vl_ui
  SOURCES PanelsFollowEditsJourneyTest.cpp)
vl_add_journey_test(journey_damaged_projects
  LIBS vl_ui vl_fake_backend
  SOURCES DamagedProjectsJourneyTest.cpp)
vl_add_journey_test(journey_save_to_photos
  LIBS vl_ui
  SOURCES SaveToPhotosJourneyTest.cpp)
