# The instrument bank ADV\SBLASTER.DRV, built from the readable table.
add_executable(make_instrument_bank ${CMAKE_CURRENT_LIST_DIR}/instruments.cpp)
set_target_properties(make_instrument_bank PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(KIT_INSTRUMENT_BANK ${KIT_BIN_DIR}/ADV/SBLASTER.DRV)
add_custom_command(
  OUTPUT ${KIT_INSTRUMENT_BANK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIT_BIN_DIR}/ADV
  COMMAND make_instrument_bank ${CMAKE_CURRENT_LIST_DIR}/instruments.txt ${KIT_INSTRUMENT_BANK}
  DEPENDS make_instrument_bank ${CMAKE_CURRENT_LIST_DIR}/instruments.txt
  COMMENT "Instrument bank ADV/SBLASTER.DRV")
add_custom_target(instrument_bank ALL DEPENDS ${KIT_INSTRUMENT_BANK})
