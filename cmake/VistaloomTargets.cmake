# Shared settings for every target of our own: warnings are errors here,
# third-party headers come in as system headers so their warnings do not count.
function(vl_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  if(VISTALOOM_FUZZ)
    # The fuzz build uses clang, whose warnings differ from the compiler the
    # tree is kept clean with; they are shown but do not stop the build.
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Each source folder keeps one or more "sources*.cmake" files that append to
# the list of the layer its files belong to (VL_PLATFORM_SOURCES, VL_CORE_SOURCES,
# VL_UI_SOURCES). Paths in them are relative to that folder.
macro(vl_collect_sources)
  file(GLOB_RECURSE _vl_source_lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/sources*.cmake)
  list(SORT _vl_source_lists)
  foreach(_list IN LISTS _vl_source_lists)
    get_filename_component(VL_DIR ${_list} DIRECTORY)
    include(${_list})
  endforeach()
endmacro()

# vl_sources(LAYER file...) — used inside sources*.cmake.
macro(vl_sources layer)
  foreach(_f ${ARGN})
    list(APPEND VL_${layer}_SOURCES ${VL_DIR}/${_f})
  endforeach()
endmacro()

# True when `target` links `lib`, directly or through our own libraries.
function(_vl_links target lib out)
  set(_todo ${target})
  set(_seen)
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t STREQUAL lib)
      set(_found TRUE)
      break()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_direct ${_t} LINK_LIBRARIES)
    get_target_property(_iface ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l ${_direct} ${_iface})
      if(_l AND NOT _l MATCHES "^\\$<")
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# vl_add_pch_owner(name header libs...) — a target that only builds the
# precompiled form of cmake/pch/<header>, for other targets to reuse.
function(vl_add_pch_owner name header)
  file(WRITE ${CMAKE_BINARY_DIR}/vl_pch_owner.cpp "// Owner of a precompiled header.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/vl_pch_owner.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  vl_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
endfunction()

# Precompiled headers for the libraries and the program of src/: one build of
# the Qt and standard headers without widgets, one with, each reused by every
# target of its kind. GCC takes a precompiled header only where the user
# defines every macro the owner was built with, so the owners link no more
# than the least of their users (Qt Gui, or Qt Widgets).
function(vl_precompile_src_targets)
  if(NOT VISTALOOM_PCH)
    return()
  endif()
  vl_add_pch_owner(vl_core_pch CorePch.h Qt6::Core Qt6::Gui)
  vl_add_pch_owner(vl_widgets_pch WidgetsPch.h Qt6::Widgets)

  get_property(_targets DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY")
      continue()
    endif()
    _vl_links(${_t} Qt6::Widgets _widgets)
    _vl_links(${_t} Qt6::Gui _gui)
    if(_widgets)
      target_precompile_headers(${_t} REUSE_FROM vl_widgets_pch)
    elseif(_gui)
      target_precompile_headers(${_t} REUSE_FROM vl_core_pch)
    endif()
  endforeach()
endfunction()
