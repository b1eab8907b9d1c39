# Figures of the virtual PC (a plain program): ./platform_bench in the kit directory.
add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp)
target_link_libraries(platform_bench PRIVATE pc_rig util)
if(TARGET rigprobe)
  add_dependencies(platform_bench rigprobe)
endif()
