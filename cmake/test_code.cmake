# The native tests' own code builds for a short build, not for speed: the
# tests wait on lines, timers and Wine, and the code they test (core, the
# devices, the tools) keeps its build type's optimization. -Og keeps the
# warnings that need flow analysis; at -O2 the test files, which expand
# GoogleTest's macros, took most of each build's time (twice as long
# natively, over twice under the sanitizers). Included by each native test
# folder, after the Windows parts return; the benchmarks are left as they are.
add_compile_options("$<$<NOT:$<COMPILE_LANGUAGE:RC>>:-Og>")
