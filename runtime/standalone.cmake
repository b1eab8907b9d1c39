# The runtime as a published game takes it: the shared libraries it needs
# that a Debian without the kit lacks (libadplug, its libbinio, liburing)
# are listed with their Debian copyright files in PUBLICA/LIBS.TXT beside
# the kit's programs; "vxr --publicar" copies them from the system into the
# game's lib/, where the runtime finds them through its run path $ORIGIN/lib. The path is a DT_RPATH (not RUNPATH) so that it
# also serves libadplug's own need of libbinio. In the kit's own directory
# there is no lib folder beside the runtime, and the system's copies serve.
set_target_properties(tester PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN/lib")
target_link_options(tester PRIVATE -Wl,--disable-new-dtags)
add_custom_command(TARGET tester POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DTESTER=$<TARGET_FILE:tester> -DOUT=${KIT_BIN_DIR}/PUBLICA
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/standalone_libs.cmake
  COMMENT "Libraries of the runtime for published games"
  VERBATIM)
