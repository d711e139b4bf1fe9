// The ids of the tray menu's text items, as the menu's activations carry them.
#pragma once

#include <optional>
#include <string_view>

namespace zentrope_desktop_lib {

enum class TrayItemId { Open, New, Studio, Quit };

// "tray-open", "tray-new", "tray-studio", "tray-quit".
std::string_view tray_item_id_text(TrayItemId id);

// The id whose text is exactly `text` (case-sensitive), or nothing.
std::optional<TrayItemId> parse_tray_item_id(std::string_view text);

}  // namespace zentrope_desktop_lib
