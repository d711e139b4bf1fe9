/*
 * Builds menus as plain values: each factory step moves the caller's strings and entries into a
 * struct, so items go into a submenu's builder first and finished submenus into a menu. None of
 * the steps here returns an error of its own; the `Result` is there for overrides.
 */
#include "shell/core/menu_model.hpp"

#include <utility>

namespace shell {
namespace {

std::optional<Accelerator> control_plus(char32_t key) {
  return Accelerator{kModifierControl, AcceleratorKey{key}};
}

}  // namespace

StandardItemDefaults standard_item_defaults(StandardItem kind) {
  switch (kind) {
    case StandardItem::Undo:
      return {"Undo", control_plus(U'Z')};
    case StandardItem::Redo:
      return {"Redo", control_plus(U'Y')};
    case StandardItem::Cut:
      return {"Cu&t", control_plus(U'X')};
    case StandardItem::Copy:
      return {"&Copy", control_plus(U'C')};
    case StandardItem::Paste:
      return {"&Paste", control_plus(U'V')};
    case StandardItem::SelectAll:
      return {"Select &All", control_plus(U'A')};
    case StandardItem::Minimize:
      return {"&Minimize", control_plus(U'M')};
    case StandardItem::Quit:
      return {"&Quit", std::nullopt};
    // A separator falls out to the shared ending: empty text and no accelerator.
    case StandardItem::Separator:
      break;
  }
  return {"", std::nullopt};
}

Result<MenuItem> MenuFactory::create_item(std::string id, std::string text,
                                          std::optional<std::string_view> accelerator,
                                          bool enabled) {
  MenuItem item{std::move(id), std::move(text), std::nullopt, enabled};
  // Without an accelerator text the parser is not called and the item keeps none.
  if (accelerator) item.accelerator = parse_accelerator(*accelerator);
  return item;
}

Result<StandardMenuItem> MenuFactory::create_standard_item(StandardItem kind,
                                                           std::optional<std::string> text) {
  StandardItemDefaults defaults = standard_item_defaults(kind);
  // A given text replaces only the label: Copy renamed "Duplicate" keeps Control+C. An empty
  // string counts as given, so it does not bring the default back.
  return StandardMenuItem{kind, text ? std::move(*text) : std::string(defaults.text),
                          defaults.accelerator};
}

Result<Submenu> MenuFactory::build_submenu(SubmenuBuilder builder) {
  return Submenu{std::move(builder.title), builder.enabled, std::move(builder.entries)};
}

Result<Menu> MenuFactory::assemble(std::vector<Submenu> submenus) {
  return Menu{std::move(submenus)};
}

Result<ContextMenu> MenuFactory::build_context_menu(std::vector<MenuEntry> entries) {
  return ContextMenu{std::move(entries)};
}

MenuFactory& default_menu_factory() {
  // Built on the first call, which C++ makes thread-safe, and shared by later callers.
  static MenuFactory factory;
  return factory;
}

}  // namespace shell
