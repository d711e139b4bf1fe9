/*
 * Prints by explicit length, since the view need not be NUL-terminated.
 */
#include "shell/core/error_line.hpp"

#include <cstdio>

namespace shell {

void print_error_line(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace shell
