kit_fuzz(fuzz_dos_names ${CMAKE_CURRENT_LIST_DIR}/dos_names_fuzz.cpp)
target_link_libraries(fuzz_dos_names PRIVATE pc_dos)
