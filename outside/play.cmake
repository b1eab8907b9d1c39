# PLAY.EXE, the outside program the composer starts on ADV\STEMP.SND.
if(TARGET pc_sound AND TARGET pc_machine AND TARGET music)
  kit_program(play ${CMAKE_CURRENT_LIST_DIR}/play_main.cpp)
  target_link_libraries(play PRIVATE music pc_sound pc_machine)
endif()
