vl_sources(PLATFORM VideoAsset.cpp AssetImageGenerator.cpp)
