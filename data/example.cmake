# The example adventure that `vxr --new` lays out as a new project: its
# sources in DOS form into kit/EXAMPLE (with the kit's default system messages
# S.DEF), its definitions compiled there by the kit's own `modo2`, and the
# kit's default system messages into kit/ADV, where the runtime falls back.
add_executable(example_adv ${CMAKE_CURRENT_LIST_DIR}/tools/example.cpp)
target_link_libraries(example_adv PRIVATE pc_dos)
set_target_properties(example_adv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
file(GLOB example_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/example/*.DEF ${CMAKE_CURRENT_LIST_DIR}/example/*.VXR
  ${CMAKE_CURRENT_LIST_DIR}/example/*.MAC ${CMAKE_CURRENT_LIST_DIR}/example/C.DAT
  ${CMAKE_CURRENT_LIST_DIR}/example/NOTAS.TXT ${CMAKE_CURRENT_LIST_DIR}/example/*.REC)
list(APPEND example_sources ${CMAKE_CURRENT_LIST_DIR}/S.DEF)
set(example_names)
set(example_outputs)
foreach(f ${example_sources})
  file(RELATIVE_PATH n ${CMAKE_CURRENT_LIST_DIR}/example ${f})
  get_filename_component(base ${f} NAME)
  list(APPEND example_names ${n})
  list(APPEND example_outputs ${KIT_BIN_DIR}/EXAMPLE/${base})
endforeach()
set(example_adv_dir ${KIT_BIN_DIR}/EXAMPLE/ADV)
foreach(n V.DAT N.DAT P.DAT O.DAT O.IDX O.PAK L.DAT M.IDX M.PAK S.IDX S.PAK)
  list(APPEND example_outputs ${example_adv_dir}/${n})
endforeach()
set(example_compile)
foreach(letter v l o m s)
  list(APPEND example_compile
    COMMAND ${CMAKE_COMMAND} -E chdir ${KIT_BIN_DIR}/EXAMPLE $<TARGET_FILE:modo2> ${letter})
endforeach()
add_custom_command(
  OUTPUT ${example_outputs} ${KIT_BIN_DIR}/ADV/S.IDX ${KIT_BIN_DIR}/ADV/S.PAK
  COMMAND example_adv ${CMAKE_CURRENT_LIST_DIR}/example ${KIT_BIN_DIR}/EXAMPLE ${example_names}
  ${example_compile}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIT_BIN_DIR}/ADV
  COMMAND ${CMAKE_COMMAND} -E copy ${example_adv_dir}/S.IDX ${example_adv_dir}/S.PAK ${KIT_BIN_DIR}/ADV
  DEPENDS example_adv modo2 ${example_sources}
  COMMENT "Example adventure EXAMPLE, definitions compiled by modo2")
add_custom_target(example_project ALL DEPENDS ${example_outputs})
