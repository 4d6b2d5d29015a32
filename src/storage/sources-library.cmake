vl_sources(CORE
  DocumentManager.cpp
  Note.cpp
  Notes.cpp
  PDLEntry.cpp)
