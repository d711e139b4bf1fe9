// Where per-user files live: the home directory and the XDG base directories. The
// environment is read through a lookup so that callers (and tests) can supply their own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

// Returns the value of an environment variable, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Reads the process environment.
std::optional<std::string> process_env(std::string_view name);

// HOME when it is set and not empty, else the user database's entry for the current user.
Result<std::filesystem::path> home_dir(const EnvLookup& env = process_env);

// XDG_CONFIG_HOME when it is set and absolute, else the home directory joined with ".config".
// A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
Result<std::filesystem::path> user_config_dir(const EnvLookup& env = process_env);

// The other XDG base directories by the same rule: the variable when it is set and absolute,
// else the home directory joined with the XDG base directory default.
Result<std::filesystem::path> user_data_dir(const EnvLookup& env = process_env);   // .local/share
Result<std::filesystem::path> user_cache_dir(const EnvLookup& env = process_env);  // .cache
Result<std::filesystem::path> user_state_dir(const EnvLookup& env = process_env);  // .local/state
// XDG_RUNTIME_DIR when it is set and absolute; it has no default, so otherwise an error.
Result<std::filesystem::path> user_runtime_dir(const EnvLookup& env = process_env);

// The user configuration directory joined with the application identifier.
Result<std::filesystem::path> app_config_dir(std::string_view identifier,
                                             const EnvLookup& env = process_env);

}  // namespace shell
