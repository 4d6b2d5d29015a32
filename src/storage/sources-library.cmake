vl_sources(STORAGE
  DocumentManager.cpp
  Note.cpp
  Notes.cpp
  PDLEntry.cpp)
