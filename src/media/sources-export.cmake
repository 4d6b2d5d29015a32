vl_sources(UI ExportOptions.cpp ExportViewController.cpp)
