// The shell's own command groups that the page reaches as "plugin:<group>|<command>": `app`
// (application queries) and `event` (app-wide events).
#pragma once

#include <string_view>

#include "shell/app.hpp"

namespace shell {

// The shell's own version, answered to the page's shell-version query.
inline constexpr const char* kShellVersion = "1.0.0";

// Returns false when the group has no such command.
bool handle_core_command(const App& app, std::string_view group, std::string_view command,
                         CommandCall& call);

}  // namespace shell
