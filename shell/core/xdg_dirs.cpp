/*
 * Turns the environment and, failing that, the user database into per-user directory paths. The
 * config, data, cache and state lookups share one rule in base_dir, which asks for the home
 * directory only when its variable gives no absolute path. Failures come back as an error Result,
 * and no directory is created or checked for existence.
 */
#include "shell/core/xdg_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace shell {
namespace {

// getpwuid_r rather than getpwuid: services look paths up from their own threads, and getpwuid
// returns a pointer into static storage.
Result<std::filesystem::path> home_from_user_database() {
  // sysconf gives -1 when the system names no limit, so this size is only a first guess.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int rc = 0;
  // ERANGE means the entry did not fit: 1024 bytes grow to 2048, 4096 and so on. At 1 MiB the loop
  // gives up and leaves ERANGE in rc for the error below.
  while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc != 0)
    return make_error(std::string("cannot read the user database: ") + std::strerror(rc));
  // A user without an entry is no failure to getpwuid_r: it returns 0 and leaves found null.
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return make_error("the current user has no home directory");
  }
  // The path copies pw_dir, which points into buffer and dies with it.
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
  // Copy into a string: getenv needs a terminated name and a string_view need not be one.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Result<std::filesystem::path> home_dir(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  return home_from_user_database();
}

namespace {

Result<std::filesystem::path> base_dir(const EnvLookup& env, std::string_view variable,
                                       std::string_view fallback) {
  if (auto value = env(variable); value && value->starts_with('/')) {
    return std::filesystem::path(*value);
  }
  auto home = home_dir(env);
  if (!home) return home.error();
  // The fallback must be relative, since joining an absolute path would discard the home
  // directory. With HOME=/home/u, XDG_CACHE_HOME=tmp gives /home/u/.cache.
  return home.value() / fallback;
}

}  // namespace

Result<std::filesystem::path> user_config_dir(const EnvLookup& env) {
  return base_dir(env, "XDG_CONFIG_HOME", ".config");
}
Result<std::filesystem::path> user_data_dir(const EnvLookup& env) {
  return base_dir(env, "XDG_DATA_HOME", ".local/share");
}
Result<std::filesystem::path> user_cache_dir(const EnvLookup& env) {
  return base_dir(env, "XDG_CACHE_HOME", ".cache");
}
Result<std::filesystem::path> user_state_dir(const EnvLookup& env) {
  return base_dir(env, "XDG_STATE_HOME", ".local/state");
}

Result<std::filesystem::path> user_runtime_dir(const EnvLookup& env) {
  if (auto value = env("XDG_RUNTIME_DIR"); value && value->starts_with('/')) {
    return std::filesystem::path(*value);
  }
  return make_error("XDG_RUNTIME_DIR is not set to an absolute path");
}

Result<std::filesystem::path> app_config_dir(std::string_view identifier, const EnvLookup& env) {
  auto config = user_config_dir(env);
  if (!config) return config.error();
  return config.value() / identifier;
}

}  // namespace shell
