// The desktop entry in the user's autostart directory that starts the program at log-in.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/result.hpp"
#include "shell/core/xdg_dirs.hpp"

namespace shell {

// One argument of an Exec line as the desktop reads it back: quoted when it holds a character
// the Desktop Entry rules reserve (or is empty), with "%" doubled so it is not taken for a field
// code, and with the string escapes that apply to every value. A plain path comes back unchanged.
std::string desktop_exec_argument(std::string_view argument);

// The entry's full text, with no newline after the last line.
std::string autostart_entry_text(std::string_view product_name,
                                 const std::filesystem::path& program_path,
                                 std::span<const std::string> args);

// APPIMAGE when it is set and not empty (the AppImage file, not its short-lived mount point),
// else the running executable.
Result<std::filesystem::path> autostart_program_path(const EnvLookup& env = process_env);

// The home directory's ".config/autostart/<product>.desktop". XDG_CONFIG_HOME is deliberately
// not consulted, so the entry is found where session managers conventionally look.
Result<std::filesystem::path> autostart_entry_path(std::string_view product_name,
                                                   const EnvLookup& env = process_env);

// Writes the entry, creating the autostart directory when it is missing.
Result<void> enable_autostart(std::string_view product_name, std::span<const std::string> args,
                              const EnvLookup& env = process_env);

// Removes the entry; an entry that is already gone is not an error.
Result<void> disable_autostart(std::string_view product_name, const EnvLookup& env = process_env);

// Whether the entry exists.
Result<bool> is_autostart_enabled(std::string_view product_name,
                                  const EnvLookup& env = process_env);

}  // namespace shell
