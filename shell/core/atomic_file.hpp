// Whole-file replacement that readers never see half-done: the content goes to a temporary file
// in the same directory, is flushed to disk, and is then renamed over the target.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

// Replaces `path` with `content`. The directory must exist. A new file gets the usual mode for
// user files (0666 less the umask); on any failure the old file is left as it was.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace shell
