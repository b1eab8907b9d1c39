# The adventure runtime's readers: compiled processes (decoded, then run on a
# small world), orders and walkthrough files, saved games, line maps.
if(TARGET runtime_lib)
  foreach(t runtime_process runtime_orders runtime_save runtime_pictures runtime_fli runtime_icon runtime_svga runtime_lines)
    kit_fuzz(fuzz_${t} ${CMAKE_CURRENT_LIST_DIR}/${t}_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/runtime_fuzz_world.h)
    target_link_libraries(fuzz_${t} PRIVATE runtime_lib)
    kit_fuzz_seeds(${t})
  endforeach()
endif()
