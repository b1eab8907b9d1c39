# The runtime's media on a real clock: a full-screen FLI at its own frame
# rate in a picture terminal (CPU of one core), the latency from `sound` to
# the first sample in the audio stream, and the CPU of a song playing while
# the player types.
#   build/bench/bench_media
if(TARGET tester AND TARGET vxk AND TARGET example_project AND TARGET music_fm)
  add_executable(bench_media ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp)
  set_target_properties(bench_media PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_media PRIVATE runtime_lib util)
  target_compile_definitions(bench_media PRIVATE KIT_BIN_DIR="${KIT_BIN_DIR}")
  add_dependencies(bench_media tester vxk example_project vxr_con instrument_bank)
endif()
