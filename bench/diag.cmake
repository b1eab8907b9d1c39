# The runtime's check before play on a generated database of 255 processes of
# 1,500 instructions each (median of 9).
#   build/bench/bench_diag
if(TARGET runtime_lib)
  add_executable(bench_diag ${CMAKE_CURRENT_LIST_DIR}/diag_bench.cpp)
  set_target_properties(bench_diag PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_diag PRIVATE runtime_lib)
endif()
