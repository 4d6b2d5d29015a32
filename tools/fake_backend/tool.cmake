# The local fake backend of the generative tools' remote services: an engine
# library that tests link, and the program vistaloom-fake-backend, built with
# the app for trying it locally (scripts/try-ai-locally.sh); never installed.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FAKE_BACKEND_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(vl_fake_backend STATIC
  ${VL_TOOL_DIR}/ConnectionWatch.cpp
  ${VL_TOOL_DIR}/FakeBackend.cpp
  ${VL_TOOL_DIR}/FakePictures.cpp
  ${VL_TOOL_DIR}/FakeRecords.cpp
  ${VL_TOOL_DIR}/FakeStockPhotos.cpp
  ${VL_TOOL_DIR}/FakeVideoJobs.cpp)
vl_target_defaults(vl_fake_backend)
target_include_directories(vl_fake_backend PUBLIC ${VL_TOOL_DIR})
target_link_libraries(vl_fake_backend PUBLIC Qt6::Gui PRIVATE PkgConfig::FAKE_BACKEND_HTTPLIB vl_clip_encoder)

add_executable(vistaloom-fake-backend ${VL_TOOL_DIR}/main.cpp)
vl_target_defaults(vistaloom-fake-backend)
vl_sanitized_program(vistaloom-fake-backend)
target_link_libraries(vistaloom-fake-backend PRIVATE vl_fake_backend)
set_target_properties(vistaloom-fake-backend PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
