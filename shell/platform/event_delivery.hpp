// Delivers an app-wide event: host listeners run on the emitting thread; pages get it on the main
// thread through the page API's dispatcher.
#pragma once

#include <optional>
#include <string>

#include "shell/app.hpp"

namespace shell {

void deliver_event(const App& app, const std::string& name, const std::string& payload_json,
                   const std::optional<std::string>& target);

// The script that hands an event to the page API's listeners.
std::string event_dispatch_script(const std::string& name, const std::string& payload_json);

}  // namespace shell
