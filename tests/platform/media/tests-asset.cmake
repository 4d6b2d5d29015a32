vl_add_test(platform_video_asset_tests
  LIBS vl_platform vl_clip_encoder
  SOURCES VideoAssetTest.cpp)
