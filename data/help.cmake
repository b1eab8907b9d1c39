# Help pages: one readable source per page in help/, plus one page per
# command made from the command table, built into AYUDA.H00 and AYUDA.H01.
file(GLOB help_page_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*.txt)
list(SORT help_page_sources)
set(help_builder_args --out ${KIT_BIN_DIR}
    --require PRINCIPA,MENUPROC,MENUDEFI,MENUUTIL,MENUSETU,MENUCOMP,MENUTEST,EDITOR,NOTFOUND)
set(help_inputs ${help_page_sources})
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/commands.tsv)
  list(APPEND help_builder_args --commands ${CMAKE_CURRENT_SOURCE_DIR}/commands.tsv)
  list(APPEND help_inputs ${CMAKE_CURRENT_SOURCE_DIR}/commands.tsv)
endif()
add_custom_command(
  OUTPUT ${KIT_BIN_DIR}/AYUDA.H00 ${KIT_BIN_DIR}/AYUDA.H01
  COMMAND help_builder ${help_builder_args} ${help_page_sources}
  DEPENDS help_builder ${help_inputs}
  COMMENT "Building the help files AYUDA.H00 and AYUDA.H01"
  VERBATIM)
add_custom_target(help_files ALL DEPENDS ${KIT_BIN_DIR}/AYUDA.H00 ${KIT_BIN_DIR}/AYUDA.H01)
