vl_sources(STORAGE
  PDLData.cpp
  PDLDocument.cpp
  PDLMetadata.cpp
  PackageImageCoding.cpp
  PackageTree.cpp)
