// The application menu's action table: item id ("m0", "m1", ...) to the action it stands for.
// Filled once while the menu is built and only read afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "src/menu/keyed_string_hash.hpp"
#include "src/menu/menu_action.hpp"
#include "src/menu/poisonable_lock.hpp"

namespace zentrope_desktop_lib::menu {

using ActionMap = std::unordered_map<std::string, MenuAction, KeyedStringHash, std::equal_to<>>;

class MenuActions : public PoisonableLock<ActionMap> {
 public:
  explicit MenuActions(ActionMap actions)
      : PoisonableLock<ActionMap>(std::move(actions), "menu actions poisoned") {}

  // A copy of the action of `id` (exact, case-sensitive), taken under the lock so that no action
  // ever runs while it is held.
  std::optional<MenuAction> find(std::string_view id) {
    auto actions = lock();
    auto it = actions->find(id);
    if (it == actions->end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace zentrope_desktop_lib::menu
