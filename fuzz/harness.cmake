# The fuzz harness (the targets and their seed makers) as sources added to a
# consumer: the libFuzzer programs of this folder and the regression test in
# tests/fuzz/, which runs the same targets in the ordinary build.
set(VL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(vl_fuzz_harness_sources out)
  file(GLOB _harness CONFIGURE_DEPENDS ${VL_FUZZ_DIR}/FuzzTargets.cpp ${VL_FUZZ_DIR}/targets/*.cpp)
  set(${out} ${_harness} PARENT_SCOPE)
endfunction()

function(vl_add_fuzz_harness target)
  vl_fuzz_harness_sources(_harness)
  target_sources(${target} PRIVATE ${_harness})
  # The photo fixtures are shared with the tests.
  target_include_directories(${target} PRIVATE ${VL_FUZZ_DIR} ${VL_FUZZ_DIR}/../tests)
  target_link_libraries(${target} PRIVATE vl_core)
endfunction()
