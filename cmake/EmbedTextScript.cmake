# IN is a "|"-separated list of files, joined in order into one text.
string(REPLACE "|" ";" inputs "${IN}")
set(content "")
foreach(input ${inputs})
  file(READ ${input} part)
  string(APPEND content "${part}")
endforeach()
# A raw string literal with a delimiter that the scripts never contain.
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace ${NS} {\nextern const std::string_view ${SYM};\nconst std::string_view ${SYM} = R\"zentrope_js(${content})zentrope_js\";\n}\n")
