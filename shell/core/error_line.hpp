// One line of diagnostics on standard error, for steps that report a failure and carry on.
#pragma once

#include <string_view>

namespace shell {

void print_error_line(std::string_view text);

}  // namespace shell
