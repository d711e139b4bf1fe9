/*
 * Manages log-in start through a single desktop file, whose presence is the whole on/off state.
 * Enabling works out the file's path and the program to start, builds the text and writes it
 * atomically; disabling deletes the file, and the query tests for it. All three derive the path
 * from the product name and the environment, so they must be given the same ones to act on the
 * same entry.
 */
#include "shell/core/autostart_entry.hpp"

#include <system_error>

#include "shell/core/atomic_file.hpp"

namespace shell {
namespace {

bool needs_quoting(std::string_view argument) {
  // The Desktop Entry reserved set, plus carriage return, which is as much a separator.
  constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`";
  // An empty argument needs quotes, or it would vanish between the separating spaces.
  return argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
}

// Escapes that every string value gets; the desktop undoes them before it reads the quoting.
std::string escape_string_value(std::string_view value) {
  // Works in one pass over the input, so a backslash added for one character is not escaped again.
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Two layers are applied, quoting first and string escapes last, the reverse of how the desktop
// undoes them. For $5 the quoting gives "\$5" and the second layer doubles the backslash, giving
// "\\$5".
std::string desktop_exec_argument(std::string_view argument) {
  const bool quote = needs_quoting(argument);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    // The percent sign is doubled whether or not the argument is quoted: 100% becomes 100%%
    // without quotes.
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return escape_string_value(out);
}

std::string autostart_entry_text(std::string_view product_name,
                                 const std::filesystem::path& program_path,
                                 std::span<const std::string> args) {
  std::string exec = desktop_exec_argument(program_path.string());
  // The separator after the program stays even with no arguments.
  exec += ' ';
  // Each argument is encoded on its own, so the joining spaces stay outside the quotes: "--tab"
  // and "a b" become --tab "a b".
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) exec += ' ';
    exec += desktop_exec_argument(args[i]);
  }
  const std::string name = escape_string_value(product_name);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         name + "\nComment=" + name + "startup script\nExec=" + exec +
         "\nStartupNotify=false\nTerminal=false";
}

Result<std::filesystem::path> autostart_program_path(const EnvLookup& env) {
  if (auto appimage = env("APPIMAGE"); appimage && !appimage->empty()) {
    return std::filesystem::path(*appimage);
  }
  std::error_code ec;
  // The kernel's link names the running binary regardless of how it was started or the current
  // directory.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("cannot find the running executable: " + ec.message());
  return exe;
}

Result<std::filesystem::path> autostart_entry_path(std::string_view product_name,
                                                   const EnvLookup& env) {
  auto home = home_dir(env);
  if (!home) return home.error();
  return home.value() / ".config" / "autostart" / (std::string(product_name) + ".desktop");
}

Result<void> enable_autostart(std::string_view product_name, std::span<const std::string> args,
                              const EnvLookup& env) {
  auto path = autostart_entry_path(product_name, env);
  if (!path) return path.error();
  auto program = autostart_program_path(env);
  if (!program) return program.error();
  std::error_code ec;
  // An existing directory is no error, which is why ec is tested and not the returned bool. This
  // must precede the write, which needs the directory to exist.
  std::filesystem::create_directories(path.value().parent_path(), ec);
  if (ec) {
    return make_error("cannot create " + path.value().parent_path().string() + ": " + ec.message());
  }
  return write_file_atomically(path.value(),
                               autostart_entry_text(product_name, program.value(), args));
}

Result<void> disable_autostart(std::string_view product_name, const EnvLookup& env) {
  auto path = autostart_entry_path(product_name, env);
  if (!path) return path.error();
  std::error_code ec;
  std::filesystem::remove(path.value(), ec);
  if (ec) return make_error("cannot remove " + path.value().string() + ": " + ec.message());
  return {};
}

Result<bool> is_autostart_enabled(std::string_view product_name, const EnvLookup& env) {
  auto path = autostart_entry_path(product_name, env);
  if (!path) return path.error();
  std::error_code ec;
  // A missing file gives false with ec clear; ec is set when the check itself fails, such as on a
  // directory that may not be searched.
  bool exists = std::filesystem::exists(path.value(), ec);
  if (ec) return make_error("cannot check " + path.value().string() + ": " + ec.message());
  return exists;
}

}  // namespace shell
