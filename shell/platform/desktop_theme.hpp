// The desktop's light or dark preference, as the settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance" "color-scheme") states it.
#pragma once

#include <functional>
#include <optional>

#include "shell/core/app_definition.hpp"

namespace shell {

// Asks without blocking; `done` runs on the main thread with Dark or Light, or with nothing when
// the desktop states no preference, no portal answers or there is no session bus.
void read_desktop_colour_scheme(std::function<void(std::optional<Theme>)> done);

// What the toolkit itself was set to: its dark variant, or a theme named as a dark one.
Theme toolkit_theme();

}  // namespace shell
