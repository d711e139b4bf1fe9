# zentrope_embed_text(<out.cpp> <namespace> <symbol> <file>): turns a text file (a page script)
# into a C++ source defining `constexpr std::string_view <namespace>::<symbol>`, so scripts live in
# read-only data and stay readable as .js files in the tree.
function(zentrope_embed_text out ns symbol file)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNS=${ns} -DSYM=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    VERBATIM)
endfunction()
