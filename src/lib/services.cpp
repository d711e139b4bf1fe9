#include "src/lib/services.hpp"

#include <memory>

#include "shell/services/autostart/autostart_service.hpp"
#include "shell/services/clipboard/clipboard_service.hpp"
#include "shell/services/deep_link/deep_link_service.hpp"
#include "shell/services/dialog/dialog_service.hpp"
#include "shell/services/global_shortcut/global_shortcut_service.hpp"
#include "shell/services/notification/notification_service.hpp"
#include "shell/services/opener/opener_service.hpp"
#include "shell/services/single_instance/single_instance_service.hpp"
#include "shell/services/window_state/window_state_service.hpp"
#include "src/lib/deep_link.hpp"
#include "src/tray/record_shortcut.hpp"

namespace zentrope_desktop_lib {

namespace {
// Size, position, maximised, decorations and full screen; not visibility.
constexpr std::uint32_t kWindowStateFlags = 0x37;
}  // namespace

// The order matters: services start in this order while the application is built, so a second
// launch hands over before any other service has done anything.
void register_services(shell::AppBuilder& builder) {
  builder.plugin(std::make_shared<shell::SingleInstanceService>(handle_second_instance));

  shell::WindowStateOptions window_state;
  window_state.flags = shell::WindowStateFlags{kWindowStateFlags};
  window_state.filename = ".window-state.json";
  builder.plugin(std::make_shared<shell::WindowStateService>(std::move(window_state)));

  builder.plugin(std::make_shared<shell::DialogService>());
  builder.plugin(std::make_shared<shell::NotificationService>());
  builder.plugin(std::make_shared<shell::ClipboardService>());
  builder.plugin(std::make_shared<shell::OpenerService>());
  builder.plugin(std::make_shared<shell::DeepLinkService>());
  builder.plugin(
      std::make_shared<shell::AutostartService>(std::vector<std::string>{"--autostart"}));
  // One handler for every shortcut and none registered yet: set-up registers Ctrl+Shift+R.
  builder.plugin(std::make_shared<shell::GlobalShortcutService>(handle_record_shortcut));
}

}  // namespace zentrope_desktop_lib
