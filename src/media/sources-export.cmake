vl_sources(MEDIA ExportOptions.cpp ExportViewController.cpp ExportFileNames.cpp)
