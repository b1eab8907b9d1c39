if(TARGET vxk_lib)
  kit_fuzz(fuzz_compiler_source ${CMAKE_CURRENT_LIST_DIR}/compiler_source_fuzz.cpp)
  target_link_libraries(fuzz_compiler_source PRIVATE vxk_lib)
endif()
