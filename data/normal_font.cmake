# NORMAL.FNT, the standard 8x16 text character set, from its readable source.
# fonts/tools/regenerate.sh remakes the source from Debian's console fonts.
add_executable(fnt_from_text ${CMAKE_CURRENT_SOURCE_DIR}/fonts/tools/fnt_from_text.cpp)
set_target_properties(fnt_from_text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${KIT_BIN_DIR}/NORMAL.FNT
  COMMAND fnt_from_text ${CMAKE_CURRENT_SOURCE_DIR}/fonts/normal_font.txt ${KIT_BIN_DIR}/NORMAL.FNT
  DEPENDS fnt_from_text ${CMAKE_CURRENT_SOURCE_DIR}/fonts/normal_font.txt
  COMMENT "Character set NORMAL.FNT")
add_custom_target(normal_font ALL DEPENDS ${KIT_BIN_DIR}/NORMAL.FNT)
