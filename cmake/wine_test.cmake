# Tests that run Wine. Each has a prefix of its own, a copy of one template
# prefix that the test wine_prefix_template makes before any of them, so
# that they run at once. TIMED tests (those that bound how long a call, a
# load or a reading takes) run alone, so that the others cannot slow them.
#
#   add_wine_test(NAME [TIMED] [COST SECONDS] [LABELS L...] COMMAND ...)
#
# COST is about how long the test runs alone on an idle 2-core machine:
# ctest starts the costliest first, so that no long test is left to run
# by itself at the end. ctest keeps each test's last time in the build tree
# and goes by that once a test has run; COST orders a fresh tree's first run.
#
# The test finds its prefix's folder in WINE_TESTS_STATE_DIR and the
# template in WINE_PORTS_TEMPLATE (tools/wine_ports.sh makes and copies it).
# Set in every folder that includes this file, before the guard that keeps
# the template's test from being added twice.
set(WINE_PORTS_SH "${PROJECT_SOURCE_DIR}/tools/wine_ports.sh")
set(WINE_PORTS_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
include_guard(GLOBAL)
add_test(NAME wine_prefix_template
  COMMAND bash -c "source \"$0\" && wine_ports_template \"$1\" \"$1.log\"" ${WINE_PORTS_SH} ${WINE_PORTS_TEMPLATE})
set_tests_properties(wine_prefix_template PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 900)

function(add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TIMED" "COST" "LABELS;COMMAND")
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    TIMEOUT 1200
    ENVIRONMENT "WINE_PORTS_TEMPLATE=${WINE_PORTS_TEMPLATE};WINE_TESTS_STATE_DIR=${CMAKE_CURRENT_BINARY_DIR}/wine-state/${name}")
  if(arg_TIMED)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(arg_COST)
    set_tests_properties(${name} PROPERTIES COST ${arg_COST})
  endif()
  if(arg_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
