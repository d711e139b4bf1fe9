/*
 * Answers calls in the "app" and "event" groups. handle_core_command picks the group, and its
 * handler either answers the call and returns true or leaves it unanswered and returns false, so
 * that the caller still owes a reply. Arguments come from the call's JSON payload, and the emit
 * commands pass them on to App::emit and App::emit_to.
 */
#include "shell/platform/command_groups.hpp"

#include <atomic>
#include <cstdlib>

#include "shell/core/events.hpp"

namespace shell {

namespace {

// Null when the payload is raw bytes or JSON other than an object. The pointer looks into
// call.payload, so it holds only while that stays unchanged.
const nlohmann::json* args_of(const CommandCall& call) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  return args != nullptr && args->is_object() ? args : nullptr;
}

// A value of another type counts as missing: {"event": 5} gives nothing, and listen then rejects
// the call for a missing key.
std::optional<std::string> string_arg(const CommandCall& call, const char* key) {
  const nlohmann::json* args = args_of(call);
  if (args == nullptr || !args->contains(key) || !(*args)[key].is_string()) return std::nullopt;
  return (*args)[key].get<std::string>();
}

// A missing payload becomes JSON null, so emit without one still delivers the event.
nlohmann::json payload_arg(const CommandCall& call) {
  const nlohmann::json* args = args_of(call);
  if (args == nullptr || !args->contains("payload")) return nullptr;
  return (*args)["payload"];
}

bool handle_app(const App& app, std::string_view command, CommandCall& call) {
  const ProductInfo& product = app.definition().product;
  if (command == "name") {
    resolve_command(call, product.name);
  } else if (command == "version") {
    resolve_command(call, product.version.to_string());
  } else if (command == "identifier") {
    resolve_command(call, product.identifier);
  } else if (command == "ulvek_version") {
    resolve_command(call, kShellVersion);
  } else if (command == "bundle_type") {
    // Only an AppImage says what it is; other installs cannot tell.
    const char* appimage = std::getenv("APPIMAGE");
    resolve_command(call, appimage != nullptr && *appimage != '\0' ? nlohmann::json("appimage")
                                                                   : nlohmann::json(nullptr));
  } else if (command == "supports_multiple_windows") {
    resolve_command(call, true);
  } else if (command == "register_listener" || command == "remove_listener") {
    resolve_command(call);
  } else {
    return false;
  }
  return true;
}

bool handle_event(const App& app, std::string_view command, CommandCall& call) {
  auto event = string_arg(call, "event");
  // The command is tested first so that an unknown one falls through to false instead of being
  // rejected for lacking an event.
  if (command == "listen" || command == "unlisten" || command == "emit" || command == "emit_to") {
    if (!event) {
      reject_command(call, "command " + std::string(command) + " missing required key event");
      return true;
    }
    if (auto valid = validate_event_name(*event); !valid) {
      reject_command(call, valid.error().message);
      return true;
    }
  }
  if (command == "listen") {
    // Page listeners live in the page; the shell delivers every event to every page.
    static std::atomic<std::uint64_t> next{1};
    // Ids count up from 1 across the whole process, atomically. None is stored here, so unlisten
    // has nothing to remove and merely acknowledges.
    resolve_command(call, next++);
  } else if (command == "unlisten") {
    resolve_command(call);
  } else if (command == "emit") {
    auto r = app.emit(*event, payload_arg(call));
    r ? resolve_command(call) : reject_command(call, r.error().message);
  } else if (command == "emit_to") {
    // Read after the event check, so a call lacking both keys is rejected for the event.
    auto target = string_arg(call, "target");
    if (!target) {
      reject_command(call, "command emit_to missing required key target");
      return true;
    }
    auto r = app.emit_to(*target, *event, payload_arg(call));
    r ? resolve_command(call) : reject_command(call, r.error().message);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool handle_core_command(const App& app, std::string_view group, std::string_view command,
                         CommandCall& call) {
  if (group == "app") return handle_app(app, command, call);
  if (group == "event") return handle_event(app, command, call);
  return false;
}

}  // namespace shell
