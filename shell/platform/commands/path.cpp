// "path": path arithmetic for pages, and where the standard directories are. The arithmetic is
// pure string work (shell/core/posix_path.hpp) and never looks at the file system.
#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "shell/core/posix_path.hpp"
#include "shell/core/xdg_dirs.hpp"
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

using PathCommand = std::function<Result<nlohmann::json>(const App&, const CommandArgs&)>;

std::pair<std::string, GroupCommand> command(std::string name, PathCommand run) {
  GroupCommand handler = [name, run = std::move(run)](const App& app, CommandCall& call) {
    answer(call, run(app, CommandArgs(call, name)));
  };
  return {std::move(name), std::move(handler)};
}

// A one-path command whose answer is a function of the path alone.
template <class F>
PathCommand of_path(F f) {
  return [f](const App&, const CommandArgs& args) -> Result<nlohmann::json> {
    auto path = args.string("path");
    if (!path) return path.error();
    return nlohmann::json(f(path.value()));
  };
}

Result<std::vector<std::string>> parts_of(const CommandArgs& args, bool may_be_empty) {
  auto paths = args.strings("paths");
  if (!paths) return paths.error();
  if (!may_be_empty && paths.value().empty()) {
    return args.invalid_value("paths", "expected at least one path");
  }
  return paths;
}

// Directory text from the environment or the system reaches the page as a JSON string, which
// must be UTF-8.
Result<std::string> as_text(std::string path, std::string_view what) {
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
    return make_error("the " + std::string(what) + " is not valid UTF-8 text");
  }
  return path;
}

Result<std::string> from_fs(Result<std::filesystem::path> dir) {
  if (!dir) return dir.error();
  return dir.value().string();
}

Result<std::string> special_dir(GUserDirectory which, std::string_view name) {
  const char* dir = g_get_user_special_dir(which);
  if (dir == nullptr)
    return make_error("the user's " + std::string(name) + " directory is not set");
  return std::string(dir);
}

Result<std::string> executable_dir() {
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  if (!exe) return make_error("the program's own path cannot be read");
  GCharPtr dir(g_path_get_dirname(exe.get()));
  return std::string(dir.get());
}

// The program's own files (the web-process extension among them) sit in one folder beside the
// executable's, in the build tree and under the install prefix alike.
Result<std::string> resource_dir() {
  auto exe_dir = executable_dir();
  if (!exe_dir) return exe_dir;
  GCharPtr relative(g_path_get_dirname(ZENTROPE_EXTENSION_RELDIR));
  return posix_path::normalize(exe_dir.value() + "/" + relative.get());
}

Result<std::string> in_app_dir(Result<std::filesystem::path> base, const App& app,
                               std::string_view sub = {}) {
  if (!base) return base.error();
  std::filesystem::path dir = base.value() / app.definition().product.identifier;
  if (!sub.empty()) dir /= sub;
  return dir.string();
}

using DirectoryOf = Result<std::string> (*)(const App&);

// Directory kinds by name. Their values are read when asked for, so that they follow the
// environment the program runs in.
const std::map<std::string, DirectoryOf, std::less<>>& directory_kinds() {
  static const std::map<std::string, DirectoryOf, std::less<>> kinds = {
      {"home", [](const App&) { return from_fs(home_dir()); }},
      {"config", [](const App&) { return from_fs(user_config_dir()); }},
      {"data", [](const App&) { return from_fs(user_data_dir()); }},
      {"cache", [](const App&) { return from_fs(user_cache_dir()); }},
      {"state", [](const App&) { return from_fs(user_state_dir()); }},
      {"runtime", [](const App&) { return from_fs(user_runtime_dir()); }},
      {"desktop", [](const App&) { return special_dir(G_USER_DIRECTORY_DESKTOP, "desktop"); }},
      {"document", [](const App&) { return special_dir(G_USER_DIRECTORY_DOCUMENTS, "documents"); }},
      {"download", [](const App&) { return special_dir(G_USER_DIRECTORY_DOWNLOAD, "download"); }},
      {"music", [](const App&) { return special_dir(G_USER_DIRECTORY_MUSIC, "music"); }},
      {"picture", [](const App&) { return special_dir(G_USER_DIRECTORY_PICTURES, "pictures"); }},
      {"public",
       [](const App&) { return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE, "public share"); }},
      {"template", [](const App&) { return special_dir(G_USER_DIRECTORY_TEMPLATES, "templates"); }},
      {"video", [](const App&) { return special_dir(G_USER_DIRECTORY_VIDEOS, "videos"); }},
      {"app-config", [](const App& app) { return in_app_dir(user_config_dir(), app); }},
      {"app-data", [](const App& app) { return in_app_dir(user_data_dir(), app); }},
      {"app-cache", [](const App& app) { return in_app_dir(user_cache_dir(), app); }},
      // Logs are state data by the XDG rules.
      {"app-log", [](const App& app) { return in_app_dir(user_state_dir(), app, "logs"); }},
      {"temp", [](const App&) -> Result<std::string> { return std::string(g_get_tmp_dir()); }},
      {"executable", [](const App&) { return executable_dir(); }},
      {"resource", [](const App&) { return resource_dir(); }},
  };
  return kinds;
}

// The directory of a kind, with an optional relative path inside it.
Result<nlohmann::json> resolve_directory(const App& app, const CommandArgs& args) {
  auto kind = args.string("directory");
  if (!kind) return kind.error();
  auto inner = args.optional_string("path");
  if (!inner) return inner.error();
  const auto& kinds = directory_kinds();
  auto it = kinds.find(kind.value());
  if (it == kinds.end()) {
    return args.invalid_value("directory",
                              "unknown directory " + nlohmann::json(kind.value()).dump());
  }
  auto dir = it->second(app);
  if (!dir) return dir.error();
  auto text = as_text(std::move(dir).value(), kind.value() + " directory");
  if (!text) return text.error();
  std::string rest = inner.value().value_or("");
  // The path names something inside the directory; one that leaves it is some other path.
  std::string relative = posix_path::normalize(rest);
  if (posix_path::is_absolute(rest) || relative == ".." || relative.starts_with("../")) {
    return args.invalid_value("path", "expected a relative path inside the directory");
  }
  std::vector<std::string> parts = {text.value(), rest};
  return nlohmann::json(posix_path::normalize(posix_path::join(parts)));
}

}  // namespace

CommandTable path_commands() {
  return {
      command("basename",
              [](const App&, const CommandArgs& args) -> Result<nlohmann::json> {
                auto path = args.string("path");
                if (!path) return path.error();
                auto ext = args.optional_string("ext");
                if (!ext) return ext.error();
                std::string name = posix_path::basename(path.value());
                const std::string suffix = ext.value().value_or("");
                if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) {
                  name.resize(name.size() - suffix.size());
                }
                return nlohmann::json(name);
              }),
      command("dirname", of_path([](const std::string& p) { return posix_path::dirname(p); })),
      command("extname", of_path([](const std::string& p) { return posix_path::extension(p); })),
      command("is_absolute",
              of_path([](const std::string& p) { return posix_path::is_absolute(p); })),
      command("normalize", of_path([](const std::string& p) { return posix_path::normalize(p); })),
      command("join",
              [](const App&, const CommandArgs& args) -> Result<nlohmann::json> {
                auto parts = parts_of(args, false);
                if (!parts) return parts.error();
                return nlohmann::json(posix_path::join(parts.value()));
              }),
      // Relative parts are taken from the working directory, as a shell would take them.
      command("resolve",
              [](const App&, const CommandArgs& args) -> Result<nlohmann::json> {
                auto parts = parts_of(args, true);
                if (!parts) return parts.error();
                // getcwd rather than GLib's, which answers "/" when it cannot tell.
                std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
                if (!cwd) return make_error("the working directory cannot be read");
                auto base = as_text(cwd.get(), "working directory");
                if (!base) return base.error();
                return nlohmann::json(posix_path::resolve(base.value(), parts.value()));
              }),
      command("resolve_directory", resolve_directory),
  };
}

}  // namespace shell
