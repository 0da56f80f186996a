# The native tests' own code builds for a short build, not for speed: the
# tests wait on lines, timers and Wine, and the code they test (core, the
# devices, the tools) keeps its build type's optimization. -Og keeps the
# warnings that need flow analysis; at -O2 the test files, which expand
# GoogleTest's macros, took most of each build's time (twice as long
# natively, over twice under the sanitizers). Included by each native test
# folder, after the Windows parts return; the benchmarks are left as they are.
add_compile_options("$<$<NOT:$<COMPILE_LANGUAGE:RC>>:-Og>")

# Every test program of the including folder reuses the precompiled header
# of tests/shared's test_headers (GoogleTest and the usual standard headers)
# instead of parsing those headers again in each file. GCC says when it
# cannot take it.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>")
function(reuse_test_headers)
  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "test_headers")
      target_precompile_headers(${target} REUSE_FROM test_headers)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL reuse_test_headers)
