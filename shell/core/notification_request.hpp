// A desktop notification as a page asks for one: its options read with the bridge's argument
// errors. Page values are taken as hostile: sizes are bounded, and an icon is used only when it
// names an icon of the desktop's theme, never a path or an address for the notification daemon
// to load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/command_args.hpp"

namespace shell {

inline constexpr std::size_t kMaxNotificationTitleBytes = 4096;
inline constexpr std::size_t kMaxNotificationBodyBytes = 65536;

struct NotificationRequest {
  std::optional<std::int32_t> id;  // the page's own id; a new one is given when absent
  std::string title;
  std::string body;
  std::optional<std::string> icon;  // a theme icon name
  bool silent = false;
};

// Reads one notification's options (`options`, the member `key` of the call that `args` reads):
// {title, body?, icon?, id?, silent?}. A "schedule" is refused: nothing here can deliver a
// notification later.
Result<NotificationRequest> read_notification_options(const nlohmann::json& options,
                                                      const CommandArgs& args,
                                                      std::string_view key);

// Whether `icon` names a theme icon ("dialog-information"), rather than a path or a URL.
bool is_theme_icon_name(std::string_view icon);

}  // namespace shell
