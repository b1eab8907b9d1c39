# The adventure runtime on the example: start to first screen, the example's
# walkthrough, a 640x400 picture loaded and drawn (and shown in SVGA 640x400), a tight loop of flag
# instructions (and its callgrind cost per
# adventure instruction), peak memory of a whole run.
#   build/bench/bench_runtime [--no-callgrind]
if(TARGET tester AND TARGET vxk AND TARGET example_project)
  add_executable(bench_runtime ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp)
  set_target_properties(bench_runtime PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_runtime PRIVATE runtime_lib pc_rig)
  target_compile_definitions(bench_runtime PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_runtime tester vxk example_project vxr_con)
endif()
