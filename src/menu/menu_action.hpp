// What an application-menu item does when it is activated.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zentrope_desktop_lib::menu {

enum class ZoomDirection : std::uint8_t { In = 0, Out = 1, Reset = 2 };

struct Navigate {
  std::string route;  // a path on the page's current origin, such as "/studio"
  friend bool operator==(const Navigate&, const Navigate&) = default;
};
struct OpenExternal {
  std::string url;
  friend bool operator==(const OpenExternal&, const OpenExternal&) = default;
};
struct SetLanguage {
  std::string code;  // a locale code such as "fr"
  friend bool operator==(const SetLanguage&, const SetLanguage&) = default;
};
struct ToggleFullscreen {
  friend bool operator==(const ToggleFullscreen&, const ToggleFullscreen&) = default;
};
struct Reload {
  friend bool operator==(const Reload&, const Reload&) = default;
};
struct Zoom {
  ZoomDirection direction = ZoomDirection::Reset;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};
struct ToggleAlwaysOnTop {
  friend bool operator==(const ToggleAlwaysOnTop&, const ToggleAlwaysOnTop&) = default;
};
struct RecordToggle {
  friend bool operator==(const RecordToggle&, const RecordToggle&) = default;
};
struct SignOut {
  friend bool operator==(const SignOut&, const SignOut&) = default;
};

// The alternatives' order is the action's tag (Navigate 0 ... SignOut 8).
using MenuAction = std::variant<Navigate, OpenExternal, SetLanguage, ToggleFullscreen, Reload, Zoom,
                                ToggleAlwaysOnTop, RecordToggle, SignOut>;

}  // namespace zentrope_desktop_lib::menu
