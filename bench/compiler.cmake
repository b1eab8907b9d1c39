# The compiler on a large generated project (255 processes of 1,500 lines):
# MB/s, lines/s, peak memory, callgrind instructions per source byte.
#   build/bench/bench_compiler [runs] [--no-callgrind] [--keep]
if(TARGET vxk AND TARGET vxr_con)
  add_executable(bench_compiler ${CMAKE_CURRENT_LIST_DIR}/compiler_bench.cpp)
  set_target_properties(bench_compiler PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(bench_compiler PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_compiler vxk vxr_con)
endif()
