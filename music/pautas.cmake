# The composer: a library for the tests and a thin main.
if(TARGET music_fm AND TARGET pc_machine AND TARGET toolkit)
  add_library(composer STATIC composer.cpp composer_run.cpp composer_dialogs.cpp
              composer_export.cpp)
  target_include_directories(composer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(composer PUBLIC music_fm pc_machine toolkit)
  kit_program(pautas pautas_main.cpp)
  target_link_libraries(pautas PRIVATE composer)
endif()
