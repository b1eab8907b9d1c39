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
foreach(n V.DAT N.DAT P.DAT O.DAT O.IDX O.PAK RECIPIEN.DAT L.DAT M.IDX M.PAK S.IDX S.PAK)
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

# The example's media: sources drawn and composed by tools/example_media.cpp
# (the song from media/CANCION.TXT, the letters from the font editor's),
# turned into the adventure's files by the kit's own converters, as an
# author would: tesela, tesela /I, ruidos, fuenconv. The sources go with the
# example too, so an author can convert them again or open the song in
# PAUTAS.
add_executable(example_media ${CMAKE_CURRENT_LIST_DIR}/tools/example_media.cpp)
target_link_libraries(example_media PRIVATE music)
set_target_properties(example_media PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(media_dir ${CMAKE_BINARY_DIR}/example_media)
set(media_sources CASA.PCX LLAVE.PCX PUERTA.VOC LETRAS.FNT CANCION.SBP)
# Made file in media_dir -> name in EXAMPLE/ADV.
set(media_made CASA.TWK LLAVE.ICN PUERTA.SFX 1.FNT CANCION.SBM)
set(media_adv 1.TWK 1.ICN 1.SFX 1.FNT 1.SBM)
set(media_outputs)
set(media_copies)
foreach(n ${media_sources})
  list(APPEND media_outputs ${KIT_BIN_DIR}/EXAMPLE/${n})
  list(APPEND media_copies COMMAND ${CMAKE_COMMAND} -E copy ${media_dir}/${n} ${KIT_BIN_DIR}/EXAMPLE/${n})
endforeach()
foreach(made adv IN ZIP_LISTS media_made media_adv)
  list(APPEND media_outputs ${example_adv_dir}/${adv})
  list(APPEND media_copies COMMAND ${CMAKE_COMMAND} -E copy ${media_dir}/${made} ${example_adv_dir}/${adv})
endforeach()
add_custom_command(
  OUTPUT ${media_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${media_dir}
  COMMAND example_media ${CMAKE_CURRENT_LIST_DIR}/example/media/CANCION.TXT
          ${CMAKE_CURRENT_LIST_DIR}/glifos/interface_font.txt ${media_dir}
  COMMAND ${CMAKE_COMMAND} -E chdir ${media_dir} $<TARGET_FILE:tesela> CASA
  COMMAND ${CMAKE_COMMAND} -E chdir ${media_dir} $<TARGET_FILE:tesela> /I LLAVE
  COMMAND ${CMAKE_COMMAND} -E chdir ${media_dir} $<TARGET_FILE:ruidos> PUERTA
  COMMAND ${CMAKE_COMMAND} -E chdir ${media_dir} $<TARGET_FILE:fuenconv> LETRAS 1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${example_adv_dir}
  ${media_copies}
  DEPENDS example_media tesela ruidos fuenconv
          ${CMAKE_CURRENT_LIST_DIR}/example/media/CANCION.TXT ${CMAKE_CURRENT_LIST_DIR}/glifos/interface_font.txt
  COMMENT "Example adventure media, made by tesela, ruidos and fuenconv")
add_custom_target(example_media_files ALL DEPENDS ${media_outputs})
add_dependencies(example_project example_media_files)
