# The toolkit's text field, on keys typed into it.
if(TARGET pc_rig)
  kit_fuzz(fuzz_toolkit_field ${CMAKE_CURRENT_LIST_DIR}/toolkit_field_fuzz.cpp)
  target_link_libraries(fuzz_toolkit_field PRIVATE toolkit pc_rig)
endif()
kit_fuzz_seeds(toolkit_field)
