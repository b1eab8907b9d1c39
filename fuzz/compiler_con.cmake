kit_fuzz(fuzz_compiler_con ${CMAKE_CURRENT_LIST_DIR}/compiler_con_fuzz.cpp)
target_link_libraries(fuzz_compiler_con PRIVATE vxk_lib)
target_compile_definitions(fuzz_compiler_con PRIVATE KIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

