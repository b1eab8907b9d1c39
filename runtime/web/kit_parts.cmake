# The page's parts in the kit's WEB directory, where "Publicar en la web"
# takes them: page.html and page.js from the sources, and the runtime built
# for the web (tester.js) when the web build has made it; without it the
# kit publishes for Linux only and says so.
#   cmake -DSOURCE=... -DRUNTIME=... -DOUT=... -P kit_parts.cmake
file(MAKE_DIRECTORY ${OUT})
foreach(f page.html page.js)
  file(COPY_FILE ${SOURCE}/${f} ${OUT}/${f} ONLY_IF_DIFFERENT)
endforeach()
if(EXISTS ${RUNTIME})
  file(COPY_FILE ${RUNTIME} ${OUT}/tester.js ONLY_IF_DIFFERENT)
else()
  file(REMOVE ${OUT}/tester.js)
endif()
