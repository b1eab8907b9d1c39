# Sound of the virtual PC: the FM chip (an OPL2 on libadplug's Nuked engine),
# the PC speaker and the audio output. SDL2 is loaded at run time only.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(ADPLUG IMPORTED_TARGET GLOBAL adplug)
endif()
if(NOT ADPLUG_FOUND)
  message(WARNING "libadplug-dev is missing: the sound of the virtual PC is left out")
  return()
endif()
add_library(pc_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/fm_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/fm_ports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/speaker.cpp)
target_include_directories(pc_sound PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(pc_sound PUBLIC pc_dos PRIVATE PkgConfig::ADPLUG ${CMAKE_DL_LIBS})
find_package(Threads REQUIRED)
target_link_libraries(pc_sound PUBLIC Threads::Threads)
