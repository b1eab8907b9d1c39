# GLIFOS.DAT, the font editor's interface font and button pictures.
add_executable(glifos_data ${CMAKE_CURRENT_SOURCE_DIR}/glifos/tools/glifos_data.cpp)
set_target_properties(glifos_data PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${KIT_BIN_DIR}/GLIFOS.DAT
  COMMAND glifos_data ${CMAKE_CURRENT_SOURCE_DIR}/glifos/interface_font.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/glifos/buttons.txt ${KIT_BIN_DIR}/GLIFOS.DAT
  DEPENDS glifos_data ${CMAKE_CURRENT_SOURCE_DIR}/glifos/interface_font.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/glifos/buttons.txt
  COMMENT "Font editor data GLIFOS.DAT")
add_custom_target(glifos_dat ALL DEPENDS ${KIT_BIN_DIR}/GLIFOS.DAT)
if(TARGET glifos)
  add_dependencies(glifos glifos_dat)
endif()
