# Sound of the virtual PC. `pc_audio`: the program's audio stream (memory, WAV
# or the desktop's audio through SDL2, loaded at run time only) and the PC
# speaker. `pc_sound`: the FM chip on it (an OPL2 on libadplug's Nuked
# engine), for the programs that play music; text programs that only beep do
# not load libadplug.
find_package(Threads REQUIRED)
add_library(pc_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/audio_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sdl_note.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/speaker.cpp)
target_include_directories(pc_audio PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(pc_audio PUBLIC pc_dos Threads::Threads PRIVATE ${CMAKE_DL_LIBS})
# SDL2's headers only: the library itself is opened when audio is first used.
target_include_directories(pc_audio PRIVATE ${KIT_SDL2_INCLUDE})

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(ADPLUG IMPORTED_TARGET GLOBAL adplug)
endif()
if(NOT ADPLUG_FOUND)
  message(WARNING "libadplug-dev is missing: the FM chip of the virtual PC is left out")
  return()
endif()
add_library(pc_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/fm_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/fm_ports.cpp)
target_link_libraries(pc_sound PUBLIC pc_audio PRIVATE PkgConfig::ADPLUG)
