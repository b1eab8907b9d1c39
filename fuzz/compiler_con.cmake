kit_fuzz(fuzz_compiler_con ${CMAKE_CURRENT_LIST_DIR}/compiler_con_fuzz.cpp)
target_link_libraries(fuzz_compiler_con PRIVATE vxk_lib)
target_compile_definitions(fuzz_compiler_con PRIVATE KIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# The compiler's tests compile with the kit's own ADV/VXR.CON, so building
# them builds it first (the tests folder is read before this one).
if(TARGET compiler_tests AND TARGET vxr_con)
  add_dependencies(compiler_tests vxr_con)
endif()
