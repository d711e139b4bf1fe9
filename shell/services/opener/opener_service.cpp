#include "shell/services/opener/opener_service.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {
namespace {

Result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  GErrorSlot error;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib runs the program through an intermediate child, so it
  // is detached from this process and leaves no zombie behind.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     error.out())) {
    return make_error("failed to start " + program + ": " + error.message());
  }
  return {};
}

std::vector<std::string> opener_arguments(std::string_view program, std::string_view url) {
  if (program == "gio") return {"open", std::string(url)};
  return {std::string(url)};
}

}  // namespace

bool running_under_wsl() {
  const char* distro = std::getenv("WSL_DISTRO_NAME");
  if (distro != nullptr && *distro != '\0') return true;
  std::ifstream file("/proc/sys/kernel/osrelease");
  std::string release((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::transform(release.begin(), release.end(), release.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return release.find("microsoft") != std::string::npos;
}

std::vector<std::string_view> opener_programs(bool wsl) {
  std::vector<std::string_view> programs;
  if (wsl) programs.emplace_back("wslview");
  for (std::string_view program : {"xdg-open", "gio", "gnome-open", "kde-open"}) {
    programs.push_back(program);
  }
  return programs;
}

Result<void> OpenerService::open_url(std::string_view url, std::optional<std::string> with) const {
  if (url.empty()) return make_error("refusing to open an empty URL");
  if (url.front() == '-') return make_error("refusing to open a URL that begins with \"-\"");
  if (with) {
    if (with->empty() || with->front() == '-') {
      return make_error("refusing to open with the program \"" + *with + "\"");
    }
    return spawn_detached(*with, {std::string(url)});
  }
  std::optional<Error> last_error;
  std::string tried;
  for (std::string_view program : opener_programs(running_under_wsl())) {
    tried += tried.empty() ? "" : ", ";
    tried += program;
    GCharPtr path(g_find_program_in_path(std::string(program).c_str()));
    if (!path) continue;
    auto spawned = spawn_detached(path.get(), opener_arguments(program, url));
    if (spawned) return spawned;
    last_error = spawned.error();
  }
  if (last_error) return *last_error;
  return make_error("no program to open URLs was found on PATH (tried " + tried + ")");
}

}  // namespace shell
