// Fatal paths: the program does not unwind on these, it prints the message and aborts.
#pragma once

#include <string_view>

namespace shell {

[[noreturn]] void fatal(std::string_view message);

}  // namespace shell
