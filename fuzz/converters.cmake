# Readers of the picture and font converters.
kit_fuzz(fuzz_pcx ${CMAKE_CURRENT_LIST_DIR}/pcx_fuzz.cpp)
target_link_libraries(fuzz_pcx PRIVATE tesela_lib)
kit_fuzz(fuzz_set_designer ${CMAKE_CURRENT_LIST_DIR}/set_designer_fuzz.cpp)
target_link_libraries(fuzz_set_designer PRIVATE fuenconv_lib)
kit_fuzz(fuzz_velado ${CMAKE_CURRENT_LIST_DIR}/velado_fuzz.cpp)
target_link_libraries(fuzz_velado PRIVATE velado_lib)
kit_fuzz_seeds(velado)
