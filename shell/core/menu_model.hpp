// Menus as plain values: text items with ids, the toolkit's standard items, submenus, and a menu
// made of submenus. The toolkit layer turns a model into real widgets; client code only builds
// models, through a MenuFactory so that tests can make any creation step fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/core/accelerator.hpp"
#include "shell/core/result.hpp"

namespace shell {

// Items whose behaviour the toolkit provides.
enum class StandardItem {
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Quit,
  Separator,
};

// "&" in a default text marks the mnemonic letter ("&&" is a literal "&").
struct StandardItemDefaults {
  std::string_view text;
  std::optional<Accelerator> accelerator;
};
StandardItemDefaults standard_item_defaults(StandardItem kind);

struct MenuItem {
  std::string id;
  std::string text;
  std::optional<Accelerator> accelerator;
  bool enabled = true;
};

struct StandardMenuItem {
  StandardItem kind = StandardItem::Separator;
  std::string text;  // with "&" mnemonics; empty for a separator
  std::optional<Accelerator> accelerator;
};

struct MenuEntry;

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> entries;
};

struct MenuEntry {
  std::variant<MenuItem, StandardMenuItem, Submenu> value;
};

// A menu bar: its submenus in order.
struct Menu {
  std::vector<Submenu> submenus;
};

// A menu that pops up on its own, such as a tray icon's: its entries in order.
struct ContextMenu {
  std::vector<MenuEntry> entries;
};

// A submenu while its entries are being added.
struct SubmenuBuilder {
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> entries;

  explicit SubmenuBuilder(std::string submenu_title) : title(std::move(submenu_title)) {}
  SubmenuBuilder& append(MenuEntry entry) {
    entries.push_back(std::move(entry));
    return *this;
  }
};

// Creates menu parts. Every step can fail, as the toolkit's creation can; the default
// implementation is the real one, and tests override single steps.
class MenuFactory {
 public:
  virtual ~MenuFactory() = default;

  // An accelerator text that does not parse is dropped: the item then has none.
  virtual Result<MenuItem> create_item(std::string id, std::string text,
                                       std::optional<std::string_view> accelerator,
                                       bool enabled = true);
  // With no text given the item carries the toolkit's default text and accelerator.
  virtual Result<StandardMenuItem> create_standard_item(StandardItem kind,
                                                        std::optional<std::string> text = {});
  virtual Result<Submenu> build_submenu(SubmenuBuilder builder);
  virtual Result<Menu> assemble(std::vector<Submenu> submenus);
  virtual Result<ContextMenu> build_context_menu(std::vector<MenuEntry> entries);
};

// The real factory, shared by everyone who does not inject one.
MenuFactory& default_menu_factory();

}  // namespace shell
