# The compiler's command table: data/commands.tsv (code, name, signature,
# meaning) into ADV/VXR.CON of the kit directory.
add_executable(vxrcon ${CMAKE_CURRENT_LIST_DIR}/tools/vxrcon.cpp)
set_target_properties(vxrcon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${KIT_BIN_DIR}/ADV/VXR.CON
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIT_BIN_DIR}/ADV
  COMMAND vxrcon ${CMAKE_CURRENT_LIST_DIR}/commands.tsv ${KIT_BIN_DIR}/ADV/VXR.CON
  DEPENDS vxrcon ${CMAKE_CURRENT_LIST_DIR}/commands.tsv
  COMMENT "Command table ADV/VXR.CON")
add_custom_target(vxr_con ALL DEPENDS ${KIT_BIN_DIR}/ADV/VXR.CON)
