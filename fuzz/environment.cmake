# Readers of the authoring environment: its configuration, tables, process
# titles, the compilers' error records, the headers it changes and the
# character sets it loads. All but the first run on a headless machine.
kit_fuzz(fuzz_vxr_config ${CMAKE_CURRENT_LIST_DIR}/vxr_config_fuzz.cpp)
target_link_libraries(fuzz_vxr_config PRIVATE environment_lib)
if(TARGET pc_rig)
  foreach(t vxr_tables vxr_titles vxr_error_record vxr_patches vxr_charset)
    kit_fuzz(fuzz_${t} ${CMAKE_CURRENT_LIST_DIR}/${t}_fuzz.cpp)
    target_link_libraries(fuzz_${t} PRIVATE environment_lib pc_rig)
  endforeach()
endif()
foreach(t vxr_config vxr_tables vxr_titles vxr_error_record vxr_patches vxr_charset)
  kit_fuzz_seeds(${t})
endforeach()
