# Paints the pictures of the three onboarding pages ("onboarding0.jpg" …
# "onboarding2.jpg") into <build>/resources/images.
add_executable(vl_onboarding_images ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_onboarding_images PRIVATE Qt6::Gui)
target_compile_options(vl_onboarding_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_onboarding_images PROPERTIES AUTOMOC OFF)

set(_vl_onboarding_images_out
  ${VISTALOOM_RESOURCE_DIR}/images/onboarding0.jpg
  ${VISTALOOM_RESOURCE_DIR}/images/onboarding1.jpg
  ${VISTALOOM_RESOURCE_DIR}/images/onboarding2.jpg)
add_custom_command(OUTPUT ${_vl_onboarding_images_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_onboarding_images> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_onboarding_images
  COMMENT "Painting the onboarding pictures"
  VERBATIM)
add_custom_target(vl_onboarding_images_generated DEPENDS ${_vl_onboarding_images_out})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_onboarding_images_generated)
