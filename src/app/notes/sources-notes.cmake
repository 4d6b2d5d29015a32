vl_sources(UI
  HomeVC.cpp
  NOTES_CELL.cpp
  NewNoteVC.cpp)
