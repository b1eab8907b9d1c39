# The font editor's figures in a picture terminal (a plain program): build/kit/bench_glifos
if(TARGET glifos)
  add_executable(bench_glifos ${CMAKE_CURRENT_LIST_DIR}/glifos_bench.cpp)
  target_link_libraries(bench_glifos PRIVATE util)
  target_compile_definitions(bench_glifos PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_glifos glifos glifos_dat)
endif()
