# Warnings for our own targets. Third-party headers come in through imported targets, which CMake
# treats as system headers, so their warnings stay out of the way.
function(zentrope_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wconversion
                                           -Wno-sign-conversion -Wformat=2)
  # GCC 12 reports -Wrestrict on plain std::string concatenation once inlining is on (GCC bug
  # 105329); the warning is noise there until the toolchain moves to GCC 13.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(ZENTROPE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Pin the GLib API we build against so that newer symbols are a compile error, not a surprise
  # on an older desktop.
  target_compile_definitions(${target} PRIVATE GLIB_VERSION_MIN_REQUIRED=GLIB_VERSION_2_74
                                               GLIB_VERSION_MAX_ALLOWED=GLIB_VERSION_2_74)
endfunction()
