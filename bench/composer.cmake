# The composer's figures (a plain program): build/kit/bench_composer
if(TARGET composer AND TARGET pc_rig)
  add_executable(bench_composer ${CMAKE_CURRENT_LIST_DIR}/composer_bench.cpp)
  target_link_libraries(bench_composer PRIVATE composer pc_rig util)
  target_compile_definitions(bench_composer PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_composer pautas instrument_bank)
endif()
