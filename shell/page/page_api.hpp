// The shell's page API scripts, compiled in from the .js files beside this header.
#pragma once

#include <string_view>
#include <vector>

namespace shell::page {

extern const std::string_view core_js;
extern const std::string_view autostart_js;
extern const std::string_view clipboard_js;
extern const std::string_view deep_link_js;
extern const std::string_view dialog_js;
extern const std::string_view global_shortcut_js;
extern const std::string_view notification_js;
extern const std::string_view opener_js;
extern const std::string_view window_state_js;

// The core API first, then one script per service; each service script needs the core object.
inline std::vector<std::string_view> page_api_scripts() {
  return {core_js,         autostart_js, clipboard_js,
          deep_link_js,    dialog_js,    global_shortcut_js,
          notification_js, opener_js,    window_state_js};
}

}  // namespace shell::page
