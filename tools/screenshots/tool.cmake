# The screenshot program: builds named screens over fixtures and saves PNGs,
# or shows one in a window (`--show NAME`). Built with the tests, never
# installed. Each topic lists its screen files in screens-<topic>.cmake:
#   vl_screenshot_screens(<registration function> <source files...>)
# and every listed function is called at start-up. Without the tests it is
# built on request (scripts/try-ai-locally.sh --screen NAME asks for it).
option(VISTALOOM_BUILD_SCREENSHOTS "Build the screenshot program without the tests" OFF)
if(VISTALOOM_BUILD_TESTS OR VISTALOOM_BUILD_SCREENSHOTS)
  set(VL_SCREENSHOT_SOURCES)
  set(VL_SCREENSHOT_REGISTRARS)
  macro(vl_screenshot_screens function)
    list(APPEND VL_SCREENSHOT_REGISTRARS ${function})
    foreach(_s ${ARGN})
      list(APPEND VL_SCREENSHOT_SOURCES ${VL_TOOL_DIR}/${_s})
    endforeach()
  endmacro()
  file(GLOB _vl_screen_lists CONFIGURE_DEPENDS ${VL_TOOL_DIR}/screens-*.cmake)
  list(SORT _vl_screen_lists)
  foreach(_list IN LISTS _vl_screen_lists)
    include(${_list})
  endforeach()

  set(_vl_declarations "")
  set(_vl_calls "")
  foreach(_f IN LISTS VL_SCREENSHOT_REGISTRARS)
    string(APPEND _vl_declarations "void ${_f}(ScreenRegistry& registry);\n")
    string(APPEND _vl_calls "    ${_f}(registry);\n")
  endforeach()
  set(_vl_registrations ${CMAKE_BINARY_DIR}/tools/screenshots/RegisterAllScreens.cpp)
  file(CONFIGURE OUTPUT ${_vl_registrations} CONTENT
"// Generated from tools/screenshots/screens-*.cmake; do not edit.
#include \"ScreenRegistry.h\"

namespace screenshots {

${_vl_declarations}
void registerAllScreens(ScreenRegistry& registry)
{
${_vl_calls}}

} // namespace screenshots
")

  add_executable(vl_screenshots ${VL_TOOL_DIR}/main.cpp ${VL_TOOL_DIR}/ScreenRegistry.cpp ${VL_TOOL_DIR}/Fixtures.cpp
                 ${VL_TOOL_DIR}/BackendFixture.cpp
                 ${VL_SCREENSHOT_SOURCES} ${_vl_registrations})
  vl_target_defaults(vl_screenshots)
  vl_sanitized_program(vl_screenshots)
  target_include_directories(vl_screenshots PRIVATE ${VL_TOOL_DIR})
  target_link_libraries(vl_screenshots PRIVATE vl_ui Qt6::Widgets)
  target_compile_definitions(vl_screenshots PRIVATE VL_SCREENSHOTS_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
  add_dependencies(vl_screenshots vl_resources)
  cmake_language(DEFER CALL target_link_libraries vl_screenshots PRIVATE vl_fake_backend)
endif()
