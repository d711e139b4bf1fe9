#include "shell/platform/commands/command_groups.hpp"

namespace shell {

const CommandTable* find_command_group(std::string_view group) {
  // One group a line, so that adding a group touches one line.
  // clang-format off
  static const std::map<std::string, CommandTable, std::less<>> groups = {
      {"app", app_commands()},
      {"event", event_commands()},
      {"image", image_commands()},
      {"menu", menu_commands()},
      {"path", path_commands()},
      {"resources", resources_commands()},
      {"tray", tray_commands()},
      {"webview", webview_commands()},
      {"window", window_commands()},
  };
  // clang-format on
  auto it = groups.find(group);
  return it == groups.end() ? nullptr : &it->second;
}

}  // namespace shell
