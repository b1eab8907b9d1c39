# The example adventure that `vxr --new` lays out as a new project: its
# sources in DOS form into kit/EXAMPLE, and the word lists and definition
# records the definitions compiler would write into kit/EXAMPLE/ADV.
add_executable(example_adv ${CMAKE_CURRENT_LIST_DIR}/tools/example.cpp)
target_link_libraries(example_adv PRIVATE pc_dos)
set_target_properties(example_adv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
file(GLOB example_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/example/*.DEF ${CMAKE_CURRENT_LIST_DIR}/example/*.VXR
  ${CMAKE_CURRENT_LIST_DIR}/example/*.MAC ${CMAKE_CURRENT_LIST_DIR}/example/C.DAT
  ${CMAKE_CURRENT_LIST_DIR}/example/NOTAS.TXT)
set(example_names)
set(example_outputs)
foreach(f ${example_sources})
  get_filename_component(n ${f} NAME)
  list(APPEND example_names ${n})
  list(APPEND example_outputs ${KIT_BIN_DIR}/EXAMPLE/${n})
endforeach()
foreach(n V N P O L)
  list(APPEND example_outputs ${KIT_BIN_DIR}/EXAMPLE/ADV/${n}.DAT)
endforeach()
add_custom_command(
  OUTPUT ${example_outputs}
  COMMAND example_adv ${CMAKE_CURRENT_LIST_DIR}/example ${KIT_BIN_DIR}/EXAMPLE ${example_names}
  DEPENDS example_adv ${example_sources}
  COMMENT "Example adventure EXAMPLE")
add_custom_target(example_project ALL DEPENDS ${example_outputs})
