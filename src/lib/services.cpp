#include "src/lib/services.hpp"

#include <memory>

#include "shell/services/autostart/autostart_service.hpp"
#include "shell/services/window_state/window_state_service.hpp"

namespace zentrope_desktop_lib {

namespace {
// Size, position, maximised, decorations and full screen; not visibility.
constexpr std::uint32_t kWindowStateFlags = 0x37;
}  // namespace

void register_services(shell::AppBuilder& builder) {
  shell::WindowStateOptions window_state;
  window_state.flags = shell::WindowStateFlags{kWindowStateFlags};
  window_state.filename = ".window-state.json";
  builder.plugin(std::make_shared<shell::WindowStateService>(std::move(window_state)));
  builder.plugin(
      std::make_shared<shell::AutostartService>(std::vector<std::string>{"--autostart"}));
}

}  // namespace zentrope_desktop_lib
