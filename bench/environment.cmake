# vxr's start-up, menu and exit times on the headless machine (a plain
# program printing figures), run from the kit directory where the rig finds
# vxr: build/kit/bench_environment [runs]
if(TARGET vxr AND TARGET pc_rig)
  add_executable(bench_environment ${CMAKE_CURRENT_LIST_DIR}/environment_bench.cpp)
  target_link_libraries(bench_environment PRIVATE pc_rig)
  target_compile_definitions(bench_environment PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_environment vxr normal_font)
endif()
