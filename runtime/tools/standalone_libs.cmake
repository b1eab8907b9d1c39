# cmake -DTESTER=path -DOUT=dir -P standalone_libs.cmake
cmake_minimum_required(VERSION 3.20)
# Writes OUT/LIBS.TXT: for each library of TESTER that a Debian without the
# kit lacks, the line "SYSTEM_PATH<TAB>lib/SONAME", and for the Debian
# package holding it "COPYRIGHT_PATH<TAB>lib/LICENCIAS/PACKAGE.txt". The kit
# ships no copies of these libraries: its package depends on them, so the
# author's machine has them where the build machine had them, and
# "vxr --publicar" copies them from there into the game's folder.
set(bundled "adplug|binio|uring")
execute_process(COMMAND ldd ${TESTER} OUTPUT_VARIABLE ldd_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${TESTER} failed")
endif()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(listed "")
set(packages "")
string(REPLACE "\n" ";" lines "${ldd_out}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[ \t]*(lib(${bundled})[^ ]*) => ([^ ]+) ")
    continue()
  endif()
  set(soname ${CMAKE_MATCH_1})
  file(REAL_PATH ${CMAKE_MATCH_3} real)
  # The soname's link in the library's real directory (/usr/lib on a
  # merged /usr), which a point release of the library keeps.
  get_filename_component(dir ${real} DIRECTORY)
  string(APPEND listed "${dir}/${soname}\tlib/${soname}\n")
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  string(REGEX REPLACE "^([^:]+).*" "\\1" package "${owner}")
  if(NOT rc EQUAL 0 OR NOT EXISTS /usr/share/doc/${package}/copyright)
    message(FATAL_ERROR "No Debian copyright file for ${real}: a published game could not carry its licence")
  endif()
  if(NOT package IN_LIST packages)
    list(APPEND packages ${package})
    string(APPEND listed "/usr/share/doc/${package}/copyright\tlib/LICENCIAS/${package}.txt\n")
  endif()
endforeach()
file(WRITE ${OUT}/LIBS.TXT "${listed}")
