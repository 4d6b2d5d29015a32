vl_sources(CORE
  PDLData.cpp
  PDLDocument.cpp
  PDLMetadata.cpp
  PackageImageCoding.cpp
  PackageTree.cpp)
