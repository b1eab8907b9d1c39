# The source editor on a pseudo-terminal beside vim (a plain program printing
# figures): build/kit/bench_editor
if(TARGET edvxr)
  add_executable(bench_editor ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
  target_link_libraries(bench_editor PRIVATE editor_lib util)
  target_compile_definitions(bench_editor PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_editor edvxr)
endif()
