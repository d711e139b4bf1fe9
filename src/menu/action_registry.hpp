// The menu builder's working table: the action of every action item made so far and the number
// of the next item id.
#pragma once

#include <cstdint>
#include <string>

#include "src/menu/menu_actions.hpp"

namespace zentrope_desktop_lib::menu {

struct ActionRegistry {
  ActionMap actions;
  std::uint64_t next_id = 0;

  // "m" followed by the counter, which then advances.
  std::string mint_id() { return "m" + std::to_string(next_id++); }
  // A repeated id replaces the earlier action; with a counter that only grows this does not
  // happen.
  void record(std::string id, MenuAction action) {
    actions.insert_or_assign(std::move(id), std::move(action));
  }
};

}  // namespace zentrope_desktop_lib::menu
