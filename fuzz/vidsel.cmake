# SVGA.CFG as VIDSEL (and the adventure's runtime) reads it.
kit_fuzz(fuzz_svga_cfg ${CMAKE_CURRENT_LIST_DIR}/svga_cfg_fuzz.cpp)
target_link_libraries(fuzz_svga_cfg PRIVATE svgacfg)
kit_fuzz_seeds(svga_cfg)
