// The application menu's contents, submenu by submenu, in build order.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/core/menu_model.hpp"
#include "src/menu/menu_action.hpp"

namespace zentrope_desktop_lib::menu {

struct ActionItemLayout {
  std::string_view text;
  MenuAction action;
  std::optional<std::string_view> accelerator;
};

using MenuEntryLayout = std::variant<ActionItemLayout, shell::StandardItem>;

struct SubmenuLayout {
  std::string_view title;
  std::vector<MenuEntryLayout> entries;
};

const std::vector<SubmenuLayout>& app_menu_layout();

}  // namespace zentrope_desktop_lib::menu
