kit_fuzz(fuzz_compiler_process ${CMAKE_CURRENT_LIST_DIR}/compiler_process_fuzz.cpp)
target_link_libraries(fuzz_compiler_process PRIVATE vxk_lib)
target_compile_definitions(fuzz_compiler_process PRIVATE KIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
