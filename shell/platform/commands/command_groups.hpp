// The shell's own command groups (those that are not a registered service): one table each, in
// a file of its own beside this one.
#pragma once

#include <string_view>

#include "shell/platform/commands/command_table.hpp"

namespace shell {

// The shell's own version, answered to the page's shell-version query.
inline constexpr const char* kShellVersion = "1.0.0";

CommandTable app_commands();
CommandTable event_commands();
CommandTable image_commands();
CommandTable menu_commands();
CommandTable path_commands();
CommandTable resources_commands();
CommandTable tray_commands();
CommandTable webview_commands();
CommandTable window_commands();

// The table of a group, or null when the shell has no such group.
const CommandTable* find_command_group(std::string_view group);

}  // namespace shell
