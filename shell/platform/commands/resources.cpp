// "resources": a page lets go of something it made.
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/resource_table.hpp"

namespace shell {

CommandTable resources_commands() {
  return {
      {"close",
       [](const App& app, CommandCall& call) {
         auto rid = CommandArgs(call, "close").unsigned_integer("rid");
         if (!rid) return reject_command(call, rid.error().message);
         answer(call, ResourceTable::of(app).registry().close(call.window_label, rid.value()));
       }},
  };
}

}  // namespace shell
