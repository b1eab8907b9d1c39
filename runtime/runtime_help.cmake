# Puts the kit's help pages on the runtime's test modes (data/help) into a
# raw string, so F1 in the runtime and the kit's help say the same.
string(REPLACE "|" ";" PAGES "${PAGES}")
set(out "")
foreach(page IN LISTS PAGES)
  file(READ ${page} text ENCODING UTF-8)
  if(text MATCHES "\\)HELP\"")
    message(FATAL_ERROR "${page}: holds the string's closing mark")
  endif()
  string(APPEND out "R\"HELP(${text})HELP\",\n")
endforeach()
file(WRITE ${OUT}.tmp "${out}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
