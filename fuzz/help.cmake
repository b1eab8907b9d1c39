kit_fuzz(fuzz_help_files ${CMAKE_CURRENT_LIST_DIR}/help_files_fuzz.cpp)
target_link_libraries(fuzz_help_files PRIVATE help_viewer pc_rig)
