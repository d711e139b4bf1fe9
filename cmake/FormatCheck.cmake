file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/shell/*.cpp ${ROOT}/shell/*.hpp ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp
  ${ROOT}/config/*.cpp ${ROOT}/config/*.hpp ${ROOT}/app-shell/*.cpp ${ROOT}/tests/*.cpp
  ${ROOT}/tests/*.hpp ${ROOT}/bench/*.cpp)
execute_process(COMMAND clang-format --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang-format finds files to reformat")
endif()
