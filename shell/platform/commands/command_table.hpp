// A command group that pages reach as "plugin:<group>|<command>": a table from command name to a
// small handler. A handler answers its call exactly once, at once or later (a dialog answers when
// the user does); `answer` turns a handler's Result into that answer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/app.hpp"
#include "shell/core/command_args.hpp"

namespace shell {

using GroupCommand = std::function<void(const App& app, CommandCall& call)>;
using CommandTable = std::map<std::string, GroupCommand, std::less<>>;

inline void answer(CommandCall& call, Result<nlohmann::json> result) {
  if (result) {
    resolve_command(call, std::move(result).value());
  } else {
    reject_command(call, result.error().message);
  }
}
inline void answer(CommandCall& call, const Result<void>& result) {
  result ? resolve_command(call) : reject_command(call, result.error().message);
}

// Runs the handler of `command` in `table`; false when the table has no such command.
inline bool dispatch_command(const CommandTable& table, const App& app, std::string_view command,
                             CommandCall& call) {
  auto it = table.find(command);
  if (it == table.end()) return false;
  it->second(app, call);
  return true;
}

}  // namespace shell
