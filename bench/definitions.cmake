# The definitions compiler on a 5,000-word V.DEF and a 252-location L.DEF
# with full descriptions, beside `cat` of the same files (plain program
# printing figures): build/bench/bench_definitions [runs]
if(TARGET modo2)
  add_executable(bench_definitions ${CMAKE_CURRENT_LIST_DIR}/definitions_bench.cpp)
  set_target_properties(bench_definitions PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(bench_definitions PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_definitions modo2)
endif()
