if(TARGET definitions)
  kit_fuzz(fuzz_definitions ${CMAKE_CURRENT_LIST_DIR}/definitions_fuzz.cpp)
  target_link_libraries(fuzz_definitions PRIVATE definitions)
endif()
