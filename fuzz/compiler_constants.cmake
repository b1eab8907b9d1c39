if(TARGET vxk_lib)
  kit_fuzz(fuzz_compiler_constants ${CMAKE_CURRENT_LIST_DIR}/compiler_constants_fuzz.cpp)
  target_link_libraries(fuzz_compiler_constants PRIVATE vxk_lib)
endif()
