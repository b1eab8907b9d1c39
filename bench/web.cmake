# The web build's benchmark (KIT_WEB only; bench/web/run.sh runs it): the
# interpreter's loop under node, with the page's Asyncify and without it.
if(KIT_WEB AND TARGET runtime_lib)
  foreach(variant asyncify plain)
    set(t bench_loop_web_${variant})
    add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/web/loop_bench.cpp)
    target_link_libraries(${t} PRIVATE runtime_lib)
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_options(${t} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)
  endforeach()
  target_link_options(bench_loop_web_asyncify PRIVATE ${KIT_WEB_WAIT_OPTIONS})
endif()
