vl_sources(AI
  HomeVC.cpp
  NOTES_CELL.cpp
  NewNoteVC.cpp)
