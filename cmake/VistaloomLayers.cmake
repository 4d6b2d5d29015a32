# The layers of src/, lowest first: a file in one of these folders may include
# and call only its own folder and the folders before it. This is the one
# place the order is written. src/CMakeLists.txt chains the layers' libraries
# in this order, the test programs of a layer link that layer and those below
# it (cmake/VistaloomTests.cmake), and the layer test (tests/layers) checks
# every include of src/ against it.
set(VL_LAYER_ORDER platform common catalogue model storage render widgets canvas settings media ai editor browse app)

# vl_layer_rank(name out) — the place of a layer's library (vl_<folder>, or
# vl_platform_widgets, part of the platform layer) in the order; -1 for
# another name. vl_core and vl_ui, which reach every layer, rank highest.
function(vl_layer_rank name out)
  set(_rank -1)
  list(LENGTH VL_LAYER_ORDER _count)
  if(name STREQUAL "vl_core" OR name STREQUAL "vl_ui")
    math(EXPR _rank "${_count} - 1")
  elseif(name STREQUAL "vl_platform_widgets")
    set(_rank 0)
  elseif(name MATCHES "^vl_(.+)$")
    list(FIND VL_LAYER_ORDER ${CMAKE_MATCH_1} _rank)
  endif()
  set(${out} ${_rank} PARENT_SCOPE)
endfunction()
