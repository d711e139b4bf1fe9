/*
 * Fans one event out, first to the host listeners registered under its name and then, as a script,
 * to the pages of the targeted window or of all windows.
 */
#include "shell/platform/event_delivery.hpp"

#include <vector>

#include "shell/core/json_text.hpp"
#include "shell/platform/app_core.hpp"

namespace shell {

std::string event_dispatch_script(const std::string& name, const std::string& payload_json) {
  // Both parts are JSON texts, so they cannot break out of the call.
  return "window.__SHELL_INTERNAL__&&window.__SHELL_INTERNAL__.dispatch(" + json_text(name) + "," +
         payload_json + ")";
}

void deliver_event(const App& app, const std::string& name, const std::string& payload_json,
                   const std::optional<std::string>& target) {
  // Matching callbacks are copied under the lock and called after it is released, so a listener
  // can itself take events_mutex without deadlocking.
  std::vector<std::function<void(const Event&)>> listeners;
  {
    std::lock_guard lock(app.core()->events_mutex);
    for (auto& [id, listener] : app.core()->host_listeners) {
      if (listener.event == name) listeners.push_back(listener.callback);
    }
  }
  Event event{name, payload_json};
  for (auto& callback : listeners) callback(event);

  std::string script = event_dispatch_script(name, payload_json);
  for (const Window& window : app.windows()) {
    // Without a target no window is skipped.
    if (target && window.label() != *target) continue;
    (void)window.eval(script);
  }
}

}  // namespace shell
