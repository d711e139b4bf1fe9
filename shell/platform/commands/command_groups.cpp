#include "shell/platform/commands/command_groups.hpp"

namespace shell {

const CommandTable* find_command_group(std::string_view group) {
  static const std::map<std::string, CommandTable, std::less<>> groups = {
      {"app", app_commands()},   {"event", event_commands()},         {"image", image_commands()},
      {"menu", menu_commands()}, {"resources", resources_commands()},
  };
  auto it = groups.find(group);
  return it == groups.end() ? nullptr : &it->second;
}

}  // namespace shell
