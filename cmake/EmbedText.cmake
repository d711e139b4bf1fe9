# zentrope_embed_text(<out.cpp> <namespace> <symbol> <file>...): turns text files (page scripts),
# joined in the order given, into a C++ source defining `constexpr std::string_view
# <namespace>::<symbol>`, so scripts live in read-only data and stay readable as .js files in the
# tree.
function(zentrope_embed_text out ns symbol)
  string(REPLACE ";" "|" inputs "${ARGN}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DIN=${inputs}" -DOUT=${out} -DNS=${ns} -DSYM=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    VERBATIM)
endfunction()
