# The command-line converters against `cat` and ImageMagick (plain program
# printing figures): build/bench/bench_converters [runs]
add_executable(bench_converters ${CMAKE_CURRENT_LIST_DIR}/converters_bench.cpp)
set_target_properties(bench_converters PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(bench_converters PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
add_dependencies(bench_converters tesela velado fuenconv ruidos melotra)
