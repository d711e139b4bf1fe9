// "event": app-wide events from and to the page.
#include <atomic>

#include "shell/core/events.hpp"
#include "shell/platform/commands/command_groups.hpp"

namespace shell {

namespace {

// The event name every command of the group takes, checked.
Result<std::string> event_name(const CommandArgs& args) {
  auto event = args.string("event");
  if (!event) return event.error();
  if (auto valid = validate_event_name(event.value()); !valid) return valid.error();
  return event;
}

}  // namespace

CommandTable event_commands() {
  return {
      {"listen",
       [](const App&, CommandCall& call) {
         // Page listeners live in the page; the shell delivers every event to every page.
         static std::atomic<std::uint64_t> next{1};
         auto event = event_name(CommandArgs(call, "listen"));
         event ? resolve_command(call, next++) : reject_command(call, event.error().message);
       }},
      {"unlisten",
       [](const App&, CommandCall& call) {
         auto event = event_name(CommandArgs(call, "unlisten"));
         event ? resolve_command(call) : reject_command(call, event.error().message);
       }},
      {"emit",
       [](const App& app, CommandCall& call) {
         CommandArgs args(call, "emit");
         auto event = event_name(args);
         if (!event) return reject_command(call, event.error().message);
         answer(call, app.emit(event.value(), args.optional_value("payload")));
       }},
      {"emit_to",
       [](const App& app, CommandCall& call) {
         CommandArgs args(call, "emit_to");
         auto event = event_name(args);
         if (!event) return reject_command(call, event.error().message);
         auto target = args.string("target");
         if (!target) return reject_command(call, target.error().message);
         answer(call, app.emit_to(target.value(), event.value(), args.optional_value("payload")));
       }},
  };
}

}  // namespace shell
