// What the process was started with, as services need it.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The whole command line, program path first, byte for byte as the process was given it.
std::vector<std::string> process_arguments();

// `bytes` as UTF-8 text, for where only text can travel: bytes that are not valid UTF-8 become
// U+FFFD, so the result is never mistaken for a link.
std::string as_text(const std::string& bytes);

// The working directory as text; empty when it cannot be read or is not valid UTF-8.
std::string working_directory_text();

}  // namespace shell
