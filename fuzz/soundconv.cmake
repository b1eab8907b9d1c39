# Readers of the sound converters.
kit_fuzz(fuzz_voc ${CMAKE_CURRENT_LIST_DIR}/voc_fuzz.cpp)
target_link_libraries(fuzz_voc PRIVATE ruidos_lib)
kit_fuzz(fuzz_dat ${CMAKE_CURRENT_LIST_DIR}/dat_fuzz.cpp)
target_link_libraries(fuzz_dat PRIVATE melotra_lib)
