# The runtime's step-by-step mode on the example through the terminal
# frontend: bytes sent to an 80x25 pseudo-terminal for each step, for a
# flags page and for a change of panel (a plain program printing figures).
#   build/bench/bench_stepper
if(TARGET tester AND TARGET vxk AND TARGET example_project)
  add_executable(bench_stepper ${CMAKE_CURRENT_LIST_DIR}/stepper_bench.cpp)
  set_target_properties(bench_stepper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_stepper PRIVATE util)
  target_compile_definitions(bench_stepper PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_stepper tester vxk example_project vxr_con)
endif()
