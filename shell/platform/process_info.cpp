/*
 * Reads the process's command line and working directory from the system and turns raw bytes into
 * valid UTF-8 where text is required.
 */
#include "shell/platform/process_info.hpp"

#include <glib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

std::vector<std::string> process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Each argument ends with a NUL byte, so empty ones survive: "app\0--x\0\0" gives "app", "--x"
  // and "". A last argument without its NUL runs to the end of the data, and an unreadable file
  // gives an empty list.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string as_text(const std::string& bytes) {
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
  GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid.get();
}

std::string working_directory_text() {
  GCharPtr dir(g_get_current_dir());
  if (!dir || !g_utf8_validate(dir.get(), -1, nullptr)) return {};
  // g_get_current_dir falls back to "/" when it cannot tell; only a real answer counts.
  char buffer[4096];
  // Only success matters; the buffer's text is not used. A path too long for the buffer also gives
  // an empty result.
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return dir.get();
}

}  // namespace shell
