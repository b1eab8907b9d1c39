if(TARGET vxk_lib)
  kit_fuzz(fuzz_compiler_wordlist ${CMAKE_CURRENT_LIST_DIR}/compiler_wordlist_fuzz.cpp)
  target_link_libraries(fuzz_compiler_wordlist PRIVATE vxk_lib)
endif()
