/*
 * Turns the layout into a menu model, submenu by submenu and entry by entry. The submenu builder
 * is moved into each adding step and handed back extended, while the registry collects the action
 * of each action item on the way. An error from the factory stops the walk and is passed up
 * unchanged.
 */
#include "src/menu/app_menu_builder.hpp"

#include <string>
#include <utility>
#include <vector>

#include "src/menu/app_menu_layout.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

shell::Result<shell::SubmenuBuilder> add_standard_item(shell::SubmenuBuilder submenu,
                                                       shell::MenuFactory& factory,
                                                       shell::StandardItem kind) {
  auto item = factory.create_standard_item(kind);
  if (!item) return item.error();
  submenu.append({std::move(item).value()});
  return submenu;
}

shell::Result<shell::Submenu> build_submenu(const SubmenuLayout& layout,
                                            shell::MenuFactory& factory, ActionRegistry& registry) {
  shell::SubmenuBuilder submenu{std::string(layout.title)};
  for (const MenuEntryLayout& entry : layout.entries) {
    // The entry's type decides: an action item gets an id and a recorded action, a standard item
    // gets neither.
    auto next = std::visit(
        [&](const auto& e) -> shell::Result<shell::SubmenuBuilder> {
          if constexpr (std::is_same_v<std::decay_t<decltype(e)>, ActionItemLayout>) {
            return add_action_item(std::move(submenu), factory, registry, e.text, e.action,
                                   e.accelerator);
          } else {
            return add_standard_item(std::move(submenu), factory, e);
          }
        },
        entry);
    if (!next) return next.error();
    // `submenu` was moved away in the visit, so it has to be refilled before the next entry or the
    // final build uses it.
    submenu = std::move(next).value();
  }
  return factory.build_submenu(std::move(submenu));
}

}  // namespace

shell::Result<shell::SubmenuBuilder> add_action_item(shell::SubmenuBuilder submenu,
                                                     shell::MenuFactory& factory,
                                                     ActionRegistry& registry,
                                                     std::string_view text, MenuAction action,
                                                     std::optional<std::string_view> accelerator) {
  std::string id = registry.mint_id();
  // The id is copied here because the factory call below takes the original. Item and table must
  // hold the same id, or an activation would find no action.
  registry.record(id, std::move(action));
  auto item = factory.create_item(std::move(id), std::string(text), accelerator);
  if (!item) return item.error();
  submenu.append({std::move(item).value()});
  return submenu;
}

shell::Result<shell::Menu> build_menu_model(shell::MenuFactory& factory, ActionRegistry& registry) {
  std::vector<shell::Submenu> submenus;
  for (const SubmenuLayout& layout : app_menu_layout()) {
    auto submenu = build_submenu(layout, factory, registry);
    if (!submenu) return submenu.error();
    submenus.push_back(std::move(submenu).value());
  }
  return factory.assemble(std::move(submenus));
}

}  // namespace zentrope_desktop_lib::menu
