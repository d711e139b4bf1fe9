#include "shell/services/autostart/autostart_service.hpp"

#include "shell/core/autostart_entry.hpp"

namespace shell {

Result<void> AutostartService::enable(const App& app) const {
  return enable_autostart(app.definition().product.name, args_);
}

Result<void> AutostartService::disable(const App& app) const {
  return disable_autostart(app.definition().product.name);
}

Result<bool> AutostartService::is_enabled(const App& app) const {
  return is_autostart_enabled(app.definition().product.name);
}

bool AutostartService::handle_command(const App& app, std::string_view command, CommandCall& call) {
  auto answer = [&call](const Result<void>& r) {
    r ? resolve_command(call) : reject_command(call, r.error().message);
  };
  if (command == "enable") {
    answer(enable(app));
  } else if (command == "disable") {
    answer(disable(app));
  } else if (command == "is_enabled") {
    auto r = is_enabled(app);
    r ? resolve_command(call, r.value()) : reject_command(call, r.error().message);
  } else {
    return false;
  }
  return true;
}

}  // namespace shell
