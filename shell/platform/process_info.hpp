// What the process was started with, as services need it.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The whole command line, program path first. Arguments that are not valid UTF-8 are made valid
// (invalid bytes become U+FFFD), since they travel as text; such an argument is never a link.
std::vector<std::string> process_arguments();

// The working directory as text; empty when it cannot be read or is not valid UTF-8.
std::string working_directory_text();

}  // namespace shell
