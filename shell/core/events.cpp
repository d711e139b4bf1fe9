/*
 * Checks an event name byte by byte against a fixed ASCII set, after refusing an empty one.
 */
#include "shell/core/events.hpp"

#include <string>

namespace shell {

Result<void> validate_event_name(std::string_view name) {
  if (name.empty()) return make_error("Event name must not be empty");
  for (char c : name) {
    // Explicit ranges do not depend on the locale; both bytes of a UTF-8 "é" fail.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) {
      return make_error(
          "Event name must include only alphanumeric characters, `-`, `/`, `:` and "
          "`_`: " +
          std::string(name));
    }
  }
  return {};
}

}  // namespace shell
