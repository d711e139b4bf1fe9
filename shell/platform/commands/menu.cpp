// "menu": menus that pages build, show as the window's menu bar or as popups, and change while
// they show. Items are addressed by the resource ids that creating them returned; a menu built
// with its items in one call closes them with itself.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "shell/core/image_resource.hpp"
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/image_decode.hpp"
#include "shell/platform/page_menu.hpp"
#include "shell/platform/page_menu_places.hpp"
#include "shell/platform/resource_table.hpp"

namespace shell {

namespace {

// Menu-item icons are shown at the toolkit's menu icon size.
constexpr int kMenuIconSize = 16;
// Popup positions beyond this are certainly not in the window.
constexpr double kMaxPopupCoordinate = 1e6;

// Names are matched exactly, case included. The error text in predefined_arg lists them by hand,
// so a new entry has to be added there too.
constexpr std::pair<std::string_view, StandardItem> kPredefinedItems[] = {
    {"Separator", StandardItem::Separator}, {"Undo", StandardItem::Undo},
    {"Redo", StandardItem::Redo},           {"Cut", StandardItem::Cut},
    {"Copy", StandardItem::Copy},           {"Paste", StandardItem::Paste},
    {"SelectAll", StandardItem::SelectAll}, {"Minimize", StandardItem::Minimize},
    {"Quit", StandardItem::Quit},
};

// Tells the page which entry of a nested spec was wrong, as in "(at items[1].items[0])". The path
// is empty for the outermost spec, and then the message stays as it was.
Error at_path(Error error, const std::string& path) {
  if (!path.empty()) error.message += " (at " + path + ")";
  return error;
}

// Predefined items count here as well, but build_node handles them earlier because their text may
// be left out.
bool takes_text(MenuKind kind) {
  return kind != MenuKind::Menu;
}
bool takes_accelerator(MenuKind kind) {
  return kind == MenuKind::Item || kind == MenuKind::Check || kind == MenuKind::Icon;
}

// One call's work on the table: what it creates is filed only once the whole call has worked, so
// a failing call leaves nothing behind.
struct Call {
  // These are references into the running command, so a Call must not outlive the handler that
  // made it.
  const App& app;
  CommandCall& call;
  std::string_view command;
  ResourceTable& table;
  // Each new node is paired with the id of the menu it was built for, or with nothing for the
  // outermost one. build_node adds a node before it builds the node's children, so parents are
  // filed ahead of the items that name them.
  std::vector<std::pair<std::shared_ptr<MenuNode>, std::optional<ResourceId>>> created;

  Call(const App& a, CommandCall& c, std::string_view name)
      : app(a), call(c), command(name), table(ResourceTable::of(a)) {}

  const std::string& window() const { return call.window_label; }

  // Call this only when no check is left that could reject the command. Until then the new nodes
  // are held just by this list and the builder's results, and an early return drops them.
  void file_created() {
    for (auto& [node, parent] : created) table.add(app, window(), node->rid(), node, parent);
    created.clear();
  }

  // Files `node` again when the page had closed it, so the page gets a handle it can use.
  nlohmann::json reopen(const std::shared_ptr<MenuNode>& node) {
    table.add(app, window(), node->rid(), node);
    return node->describe();
  }

  // Two checks share one message: the registry first makes sure that the id is a menu node of this
  // window, then the loop compares its kind with those the command accepts. `what` is the wording
  // the page reads in either case.
  Result<std::shared_ptr<MenuNode>> node(ResourceId rid, std::initializer_list<MenuKind> kinds,
                                         std::string_view what) {
    auto found = table.registry().get_as<MenuNode>(window(), rid, what);
    if (!found) return found.error();
    for (MenuKind kind : kinds) {
      if (found.value()->menu_kind() == kind) return found;
    }
    return ResourceRegistry::wrong_kind(rid, *found.value(), what);
  }

  // `key` is for commands that take two nodes, such as "remove", which reads the menu from "rid"
  // and the entry from "item".
  Result<std::shared_ptr<MenuNode>> node_arg(const CommandArgs& args,
                                             std::initializer_list<MenuKind> kinds,
                                             std::string_view what, std::string_view key = "rid") {
    auto rid = args.unsigned_integer(key);
    if (!rid) return rid.error();
    return node(rid.value(), kinds, what);
  }
};

// A Submenu is in both lists, since it holds items and is itself an item. A Menu is only a
// container and can never be placed inside another one.
constexpr std::initializer_list<MenuKind> kContainers = {MenuKind::Menu, MenuKind::Submenu};
constexpr std::initializer_list<MenuKind> kItems = {
    MenuKind::Submenu, MenuKind::Item, MenuKind::Check, MenuKind::Icon, MenuKind::Predefined};

// There are three outcomes: an error for bad input, an empty optional when no accelerator is
// given, and the parsed value. Callers must test the Result before looking at the optional.
Result<std::optional<Accelerator>> accelerator_arg(const CommandArgs& args) {
  auto text = args.optional_string("accelerator");
  if (!text) return text.error();
  if (!text.value()) return std::optional<Accelerator>{};
  auto parsed = parse_accelerator(*text.value());
  if (!parsed) {
    return args.invalid_value("accelerator", "\"" + *text.value() + "\" is not an accelerator");
  }
  return std::optional<Accelerator>(*parsed);
}

// The icon is named by the id of an image resource, looked up under the same window as the menu.
// Without an id the result is a successful null pointer, which means no icon and is not an error.
Result<GObjectPtr<GdkPixbuf>> icon_arg(Call& c, const CommandArgs& args) {
  auto rid = args.optional_unsigned_integer("icon");
  if (!rid) return rid.error();
  if (!rid.value()) return GObjectPtr<GdkPixbuf>{};
  auto image = c.table.registry().get_as<ImageResource>(c.window(), *rid.value(), "an image");
  if (!image) return image.error();
  return pixbuf_fitting(image.value()->image(), kMenuIconSize);
}

// Declared ahead because item_list and build_node call each other, once for each level of nesting
// in the spec.
Result<std::pair<std::shared_ptr<MenuNode>, nlohmann::json>> build_node(
    Call& c, const nlohmann::json& spec, std::optional<ResourceId> parent, const std::string& path);

// The entries of a list of items: the ids of open items, or options of items to create with
// `parent`. Returns each node with what the page is told about it.
Result<std::vector<std::pair<std::shared_ptr<MenuNode>, nlohmann::json>>> item_list(
    Call& c, const CommandArgs& args, const nlohmann::json& list, ResourceId parent,
    const std::string& path) {
  if (!list.is_array()) {
    return at_path(args.invalid("items", list, "a sequence of item ids or item options"), path);
  }
  std::vector<std::pair<std::shared_ptr<MenuNode>, nlohmann::json>> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& entry = list[i];
    // For the second entry of the outermost list this gives "items[1]"; build_node adds a dot
    // before going down, so its first child becomes "items[1].items[0]".
    std::string where = path + "items[" + std::to_string(i) + "]";
    if (entry.is_object()) {
      // Errors from build_node carry their path already, so they are passed on without at_path.
      auto built = build_node(c, entry, parent, where);
      if (!built) return built.error();
      out.push_back(std::move(built).value());
      continue;
    }
    if (!entry.is_number_unsigned() && !entry.is_number_integer()) {
      return at_path(args.invalid("items", entry, "an item id or item options"), where);
    }
    // An item that is already open is looked up, not created. It does not enter `created`, so this
    // call does not file it again or give it a new parent.
    auto node = c.node(entry.get<ResourceId>(), kItems, "a menu item");
    if (!node) return at_path(node.error(), where);
    // The description must be taken before the next line moves the pointer out of `node`.
    nlohmann::json described = node.value()->describe();
    out.emplace_back(std::move(node).value(), std::move(described));
  }
  // An item shows once in a menu; two places of one item are two menus.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Each entry is compared by identity with those before it, so the later place is the one
    // reported: for ids 7, 9, 7 the message names items[2].
    for (std::size_t j = 0; j < i; ++j) {
      if (out[i].first == out[j].first) {
        return make_error("resource " + std::to_string(out[i].first->rid()) +
                          " is listed twice (at " + path + "items[" + std::to_string(i) + "])");
      }
    }
  }
  return out;
}

Result<StandardItem> predefined_arg(const CommandArgs& args) {
  auto name = args.string("item");
  if (!name) return name.error();
  for (const auto& [n, kind] : kPredefinedItems) {
    if (n == name.value()) return kind;
  }
  return args.invalid_value("item",
                            "unknown predefined item \"" + name.value() +
                                "\"; expected one of Separator, Undo, Redo, Cut, Copy, Paste, "
                                "SelectAll, Minimize, Quit");
}

// Builds one node and everything below it from a spec. All of the node's own fields are checked
// before it gets an id, and its children are built last. Nothing is filed here: the nodes wait in
// c.created until the caller files them. The result pairs the node with the description the page
// receives.
Result<std::pair<std::shared_ptr<MenuNode>, nlohmann::json>> build_node(
    Call& c, const nlohmann::json& spec, std::optional<ResourceId> parent,
    const std::string& path) {
  CommandArgs args(spec, c.command);
  auto kind_name = args.string("kind");
  if (!kind_name) return at_path(kind_name.error(), path);
  auto kind = menu_kind_named(kind_name.value());
  if (!kind) {
    return at_path(args.invalid_value("kind", "unknown kind \"" + kind_name.value() +
                                                  "\"; expected Menu, Submenu, MenuItem, Check, "
                                                  "Icon or Predefined"),
                   path);
  }
  // A parent is passed only for entries of an item list, so a Menu is accepted as the outermost
  // node alone.
  if (parent && *kind == MenuKind::Menu) {
    return at_path(args.invalid_value("kind", "a Menu is not an item; use a Submenu"), path);
  }
  auto id = args.optional_string("id");
  if (!id) return at_path(id.error(), path);

  // Only the fields that suit the kind are read. The others keep their defaults, so an
  // "accelerator" given for a Submenu is ignored without an error.
  MenuNodeState state;
  if (*kind == MenuKind::Predefined) {
    auto standard = predefined_arg(args);
    if (!standard) return at_path(standard.error(), path);
    state.standard = standard.value();
    auto text = args.optional_string("text");
    if (!text) return at_path(text.error(), path);
    // A predefined item may override its text; otherwise it takes the standard wording for its
    // role.
    state.text =
        text.value() ? *text.value() : std::string(standard_item_defaults(state.standard).text);
  } else if (takes_text(*kind)) {
    auto text = args.string("text");
    if (!text) return at_path(text.error(), path);
    state.text = std::move(text).value();
  }
  if (*kind != MenuKind::Menu) {
    auto enabled = args.optional_boolean("enabled");
    if (!enabled) return at_path(enabled.error(), path);
    // Items start enabled unless the spec says otherwise, while check items below start unchecked.
    state.enabled = enabled.value().value_or(true);
  }
  if (takes_accelerator(*kind)) {
    auto accelerator = accelerator_arg(args);
    if (!accelerator) return at_path(accelerator.error(), path);
    state.accelerator = accelerator.value();
  }
  if (*kind == MenuKind::Check) {
    auto checked = args.optional_boolean("checked");
    if (!checked) return at_path(checked.error(), path);
    state.checked = checked.value().value_or(false);
  }
  if (*kind == MenuKind::Icon) {
    auto icon = icon_arg(c, args);
    if (!icon) return at_path(icon.error(), path);
    state.icon = std::move(icon).value();
  }

  // The id is needed before the children are built, because they are recorded with it as their
  // parent.
  ResourceId rid = c.table.registry().next_id();
  std::string lower(kind_name.value());
  // std::tolower is undefined for negative values, so each char goes through unsigned char first.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Without an id from the page, one is made from the kind and the resource id: a MenuItem with
  // resource id 12 becomes "menuitem-12".
  std::string item_id = id.value() ? *id.value() : lower + "-" + std::to_string(rid);
  auto node = std::make_shared<MenuNode>(c.app, rid, c.window(), *kind, std::move(item_id),
                                         std::move(state));
  // This has to come before the children are built, so that file_created meets the parent first.
  c.created.emplace_back(node, parent);
  nlohmann::json described = node->describe();

  if (node->is_container()) {
    // A null list leaves the container empty, and its description gets no "items" added here. An
    // empty list also leaves it empty but adds an empty "items" array.
    nlohmann::json list = args.optional_value("items");
    if (!list.is_null()) {
      auto items = item_list(c, args, list, rid, path.empty() ? "" : path + ".");
      if (!items) return items.error();
      described["items"] = nlohmann::json::array();
      for (auto& [child, child_described] : items.value()) {
        // Inserting at the current size appends, which keeps the order of the spec. The loop check
        // that insert_items makes is not needed here: this node is new, so no item can hold it
        // yet.
        node->insert(node->children().size(), child);
        described["items"].push_back(std::move(child_described));
      }
    }
  }
  return std::pair{node, described};
}

// append, prepend and insert: the items go in at `position` (the end when absent).
void insert_items(const App& app, CommandCall& call, std::string_view command,
                  std::optional<std::size_t> fixed_position) {
  Call c(app, call, command);
  CommandArgs args(call, command);
  auto container = c.node_arg(args, kContainers, "a menu or submenu");
  if (!container) return reject_command(call, container.error().message);
  std::shared_ptr<MenuNode> menu = container.value();
  // prepend passes 0 and append passes nothing, which means the end. insert also starts at the end
  // but must name its position below.
  std::size_t position = fixed_position.value_or(menu->children().size());
  if (command == "insert") {
    auto at = args.unsigned_integer("position");
    if (!at) return reject_command(call, at.error().message);
    // A position equal to the size is valid and means the end: a menu of three items takes 0 to 3.
    if (at.value() > menu->children().size()) {
      return reject_command(
          call,
          args.invalid_value("position", "position " + std::to_string(at.value()) +
                                             " is past the end of the menu (" +
                                             std::to_string(menu->children().size()) + " items)")
              .message);
    }
    position = at.value();
  }
  auto list = args.value("items");
  if (!list) return reject_command(call, list.error().message);
  // New items are recorded with this menu as their parent, while items given by id stay filed as
  // they were.
  auto items = item_list(c, args, list.value(), menu->rid(), "");
  if (!items) return reject_command(call, items.error().message);
  // Every entry is checked before the first one is inserted, so a rejected call leaves the menu as
  // it was instead of half changed.
  for (const auto& [child, described] : items.value()) {
    // Putting a submenu into a menu that it already holds, even several levels down, would close a
    // loop in the tree.
    if (child->contains(*menu)) {
      return reject_command(call, "resource " + std::to_string(child->rid()) + " holds menu " +
                                      std::to_string(menu->rid()) + ", so it cannot go into it");
    }
    for (const auto& present : menu->children()) {
      if (present == child) {
        return reject_command(call, "resource " + std::to_string(child->rid()) + " is in menu " +
                                        std::to_string(menu->rid()) + " already");
      }
    }
  }
  c.file_created();
  nlohmann::json result = nlohmann::json::array();
  for (auto& [child, described] : items.value()) {
    // The position moves on with each item, so the list keeps its order: prepending a and b to a
    // menu holding c gives a, b, c. Inserting each at 0 would give b, a, c.
    menu->insert(position++, child);
    result.push_back(std::move(described));
  }
  resolve_command(call, std::move(result));
}

// The commands that read or set one property of an item.
template <class Read>
GroupCommand item_query(std::string_view command, std::initializer_list<MenuKind> kinds,
                        std::string_view what, Read read) {
  // The list is copied because an initializer_list does not own its elements, and the handler runs
  // long after the braces at the call site are gone. `command` and `what` stay as views, so they
  // must refer to text that lives as long as the table, such as string literals.
  std::vector<MenuKind> allowed(kinds);
  return [command, allowed, what, read](const App& app, CommandCall& call) {
    Call c(app, call, command);
    CommandArgs args(call, command);
    auto rid = args.unsigned_integer("rid");
    if (!rid) return reject_command(call, rid.error().message);
    // Call::node takes an initializer_list, which cannot be made from the stored vector, so the
    // kind is checked here instead, together with the separator rule.
    auto node = c.table.registry().get_as<MenuNode>(c.window(), rid.value(), what);
    if (!node) return reject_command(call, node.error().message);
    // A separator has nothing to read or set.
    if (std::find(allowed.begin(), allowed.end(), node.value()->menu_kind()) == allowed.end() ||
        node.value()->is_separator()) {
      return reject_command(call,
                            ResourceRegistry::wrong_kind(rid.value(), *node.value(), what).message);
    }
    // Setters come through here too: `read` may change the node, and an error it returns becomes
    // the rejection. It must not answer the call itself, or the call would be answered twice.
    answer(call, read(c, args, *node.value()));
  };
}

// No node is a normal outcome that the page sees as null, for example when "get" finds no matching
// id. A node that exists is filed again first, so the id in the answer is one the page can use.
Result<nlohmann::json> describe_or_null(Call& c, const std::shared_ptr<MenuNode>& node) {
  if (!node) return nlohmann::json(nullptr);
  return c.reopen(node);
}

// The menu a new one replaced, when the page still holds it open: handing out a new handle here
// would leave one behind for every page that switches menus and ignores the answer.
nlohmann::json replaced(Call& c, const std::shared_ptr<MenuNode>& node) {
  // Null covers two cases: there was no earlier menu, or the page has closed its handle to it.
  if (!node || !c.table.registry().is_open(node->rid())) return nullptr;
  return node->describe();
}

// An empty optional means that the page named no position, and the choice is left to the popup
// code.
Result<std::optional<PopupPosition>> popup_position(const CommandArgs& args) {
  nlohmann::json at = args.optional_value("at");
  if (at.is_null()) return std::optional<PopupPosition>{};
  if (!at.is_object()) return args.invalid("at", at, "a position {x, y}");
  // The nested object gets its own reader but keeps the command's name, so errors about x or y
  // still refer to the command the page called.
  CommandArgs point(at, args.command());
  auto x = point.number("x");
  if (!x) return x.error();
  auto y = point.number("y");
  if (!y) return y.error();
  for (double v : {x.value(), y.value()}) {
    // The finite check is needed as well as the range: comparisons with NaN are false, so NaN
    // would pass the second test. Negative positions are allowed down to the same limit.
    if (!std::isfinite(v) || std::fabs(v) > kMaxPopupCoordinate) {
      return args.invalid_value("at", "the position is not in the window");
    }
  }
  return std::optional<PopupPosition>(PopupPosition{x.value(), y.value()});
}

// A page sets the menu of its own window only.
Result<void> own_window(const CommandArgs& args, const CommandCall& call) {
  auto window = args.optional_string("window");
  if (!window) return window.error();
  // Leaving the window out and naming the page's own window come to the same thing.
  if (window.value() && *window.value() != call.window_label) {
    return args.invalid_value("window", "a page can only use its own window (" + call.window_label +
                                            "), not " + *window.value());
  }
  return {};
}

// The default menu is written as the same kind of spec a page would send, so it goes through
// build_node like any other. The predefined entries give no text and so take their standard
// wording.
nlohmann::json default_menu_spec() {
  auto predefined = [](const char* item) {
    return nlohmann::json{{"kind", "Predefined"}, {"item", item}};
  };
  auto submenu = [](const char* text, nlohmann::json items) {
    return nlohmann::json{{"kind", "Submenu"}, {"text", text}, {"items", std::move(items)}};
  };
  return {
      {"kind", "Menu"},
      {"items",
       {
           submenu("File", {predefined("Quit")}),
           submenu("Edit", {predefined("Undo"), predefined("Redo"), predefined("Separator"),
                            predefined("Cut"), predefined("Copy"), predefined("Paste"),
                            predefined("Separator"), predefined("SelectAll")}),
           submenu("Window", {predefined("Minimize")}),
       }},
  };
}

// Serves both "new", whose spec comes from the page, and "create_default", whose spec is built
// here. `spec` only has to live until this returns, because the nodes are built before then.
void create(const App& app, CommandCall& call, std::string_view command,
            const nlohmann::json* spec) {
  Call c(app, call, command);
  if (spec == nullptr) {
    // A bytes payload: the reader gives the bridge's text for it.
    return reject_command(call, CommandArgs(call, command).string("kind").error().message);
  }
  // With no parent the outermost node may be of any kind, so a page can also create a single item
  // and insert it later by its id.
  auto built = build_node(c, *spec, std::nullopt, "");
  if (!built) return reject_command(call, built.error().message);
  // Filing waits until the whole tree has been built; the description sent next holds ids that the
  // page can then look up.
  c.file_created();
  resolve_command(call, std::move(built.value().second));
}

}  // namespace

// The handlers follow one pattern: find the node, read the other arguments, then make the change.
// A failed step rejects the call and returns at once, because a call may be answered only once.
CommandTable menu_commands() {
  using Kind = MenuKind;
  return {
      {"new",
       [](const App& app, CommandCall& call) {
         // get_if gives null when the payload is not JSON, and create turns that into a rejection.
         create(app, call, "new", std::get_if<nlohmann::json>(&call.payload));
       }},
      {"create_default",
       [](const App& app, CommandCall& call) {
         nlohmann::json spec = default_menu_spec();
         create(app, call, "create_default", &spec);
       }},
      {"append",
       [](const App& app, CommandCall& call) { insert_items(app, call, "append", std::nullopt); }},
      {"prepend", [](const App& app, CommandCall& call) { insert_items(app, call, "prepend", 0); }},
      {"insert",
       [](const App& app, CommandCall& call) { insert_items(app, call, "insert", std::nullopt); }},
      {"remove",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "remove");
         CommandArgs args(call, "remove");
         auto menu = c.node_arg(args, kContainers, "a menu or submenu");
         if (!menu) return reject_command(call, menu.error().message);
         auto item = c.node_arg(args, kItems, "a menu item", "item");
         if (!item) return reject_command(call, item.error().message);
         const auto& children = menu.value()->children();
         // The search compares nodes by identity and looks only at direct children, so an item
         // inside a submenu has to be removed through that submenu.
         auto it = std::find(children.begin(), children.end(), item.value());
         if (it == children.end()) {
           return reject_command(call, "resource " + std::to_string(item.value()->rid()) +
                                           " is not in menu " +
                                           std::to_string(menu.value()->rid()));
         }
         // Only the menu is changed here. The handler does not touch the item's entry in the
         // resource table, so taking an item out is separate from closing it.
         menu.value()->remove_at(static_cast<std::size_t>(it - children.begin()));
         resolve_command(call);
       }},
      {"remove_at",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "remove_at");
         CommandArgs args(call, "remove_at");
         auto menu = c.node_arg(args, kContainers, "a menu or submenu");
         if (!menu) return reject_command(call, menu.error().message);
         auto position = args.unsigned_integer("position");
         if (!position) return reject_command(call, position.error().message);
         // A position past the end answers null instead of an error, unlike "insert". The test
         // also keeps remove_at from being called with an index that does not exist.
         std::shared_ptr<MenuNode> removed = position.value() < menu.value()->children().size()
                                                 ? menu.value()->remove_at(position.value())
                                                 : nullptr;
         answer(call, describe_or_null(c, removed));
       }},
      {"items",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "items");
         auto menu = c.node_arg(CommandArgs(call, "items"), kContainers, "a menu or submenu");
         if (!menu) return reject_command(call, menu.error().message);
         nlohmann::json items = nlohmann::json::array();
         // Children the page has closed are still in the menu, so each one is filed again before
         // its id is handed out.
         for (const auto& child : menu.value()->children()) items.push_back(c.reopen(child));
         resolve_command(call, std::move(items));
       }},
      {"get",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "get");
         CommandArgs args(call, "get");
         auto menu = c.node_arg(args, kContainers, "a menu or submenu");
         if (!menu) return reject_command(call, menu.error().message);
         auto id = args.string("id");
         if (!id) return reject_command(call, id.error().message);
         std::shared_ptr<MenuNode> found;
         // Ids chosen by pages may repeat within a menu; the first match in menu order wins.
         // Submenus are not searched.
         for (const auto& child : menu.value()->children()) {
           if (child->id() == id.value()) {
             found = child;
             break;
           }
         }
         answer(call, describe_or_null(c, found));
       }},
      {"text", item_query("text", kItems, "an item with a text",
                          [](Call&, const CommandArgs&, MenuNode& node) -> Result<nlohmann::json> {
                            return nlohmann::json(node.text());
                          })},
      {"set_text",
       item_query("set_text", kItems, "an item with a text",
                  [](Call&, const CommandArgs& args, MenuNode& node) -> Result<nlohmann::json> {
                    auto text = args.string("text");
                    if (!text) return text.error();
                    // The text is replaced only after it has been read successfully, so a bad
                    // argument leaves the old one in place. Like the other setters, this answers
                    // null.
                    node.set_text(std::move(text).value());
                    return nlohmann::json(nullptr);
                  })},
      {"is_enabled",
       item_query("is_enabled", kItems, "a menu item",
                  [](Call&, const CommandArgs&, MenuNode& node) -> Result<nlohmann::json> {
                    return nlohmann::json(node.enabled());
                  })},
      {"set_enabled",
       item_query("set_enabled", kItems, "a menu item",
                  [](Call&, const CommandArgs& args, MenuNode& node) -> Result<nlohmann::json> {
                    auto enabled = args.boolean("enabled");
                    if (!enabled) return enabled.error();
                    node.set_enabled(enabled.value());
                    return nlohmann::json(nullptr);
                  })},
      {"is_checked",
       item_query("is_checked", {Kind::Check}, "a check item",
                  [](Call&, const CommandArgs&, MenuNode& node) -> Result<nlohmann::json> {
                    return nlohmann::json(node.checked());
                  })},
      {"set_checked",
       item_query("set_checked", {Kind::Check}, "a check item",
                  [](Call&, const CommandArgs& args, MenuNode& node) -> Result<nlohmann::json> {
                    auto checked = args.boolean("checked");
                    if (!checked) return checked.error();
                    node.set_checked(checked.value());
                    return nlohmann::json(nullptr);
                  })},
      {"set_accelerator",
       item_query("set_accelerator", {Kind::Item, Kind::Check, Kind::Icon},
                  "a MenuItem, Check or Icon item",
                  [](Call&, const CommandArgs& args, MenuNode& node) -> Result<nlohmann::json> {
                    // Present and null takes the accelerator away; absent is a mistake.
                    if (auto present = args.value("accelerator"); !present) {
                      return present.error();
                    }
                    // On its own this reader treats null and absent alike, which is why presence
                    // is tested first. Text that does not parse returns before the setter runs, so
                    // the old accelerator stays.
                    auto accelerator = accelerator_arg(args);
                    if (!accelerator) return accelerator.error();
                    node.set_accelerator(accelerator.value());
                    return nlohmann::json(nullptr);
                  })},
      {"set_icon",
       item_query("set_icon", {Kind::Icon}, "an Icon item",
                  [](Call& c, const CommandArgs& args, MenuNode& node) -> Result<nlohmann::json> {
                    // The same rule as for accelerators: the key must be present, and null leads
                    // to a null pixbuf, which takes the icon away.
                    if (auto present = args.value("icon"); !present) return present.error();
                    auto icon = icon_arg(c, args);
                    if (!icon) return icon.error();
                    node.set_icon(std::move(icon).value());
                    return nlohmann::json(nullptr);
                  })},
      {"popup",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "popup");
         CommandArgs args(call, "popup");
         // A submenu may be shown as a popup too, whereas the menu bar commands below accept only
         // a Menu.
         auto menu = c.node_arg(args, kContainers, "a menu or submenu");
         if (!menu) return reject_command(call, menu.error().message);
         if (auto own = own_window(args, call); !own)
           return reject_command(call, own.error().message);
         auto at = popup_position(args);
         if (!at) return reject_command(call, at.error().message);
         // The window always comes from the call; the "window" argument is only checked against
         // it, never used as the target.
         answer(call, PageMenuPlaces::of(app).popup(app, c.window(), menu.value(), at.value()));
       }},
      {"set_as_window_menu",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "set_as_window_menu");
         CommandArgs args(call, "set_as_window_menu");
         auto menu = c.node_arg(args, {Kind::Menu}, "a menu");
         if (!menu) return reject_command(call, menu.error().message);
         if (auto own = own_window(args, call); !own)
           return reject_command(call, own.error().message);
         // Setting the menu can fail, so the result is tested before the earlier menu is read from
         // it.
         auto previous = PageMenuPlaces::of(app).set_window_menu(app, c.window(), menu.value());
         if (!previous) return reject_command(call, previous.error().message);
         resolve_command(call, replaced(c, previous.value()));
       }},
      {"set_as_app_menu",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "set_as_app_menu");
         auto menu = c.node_arg(CommandArgs(call, "set_as_app_menu"), {Kind::Menu}, "a menu");
         if (!menu) return reject_command(call, menu.error().message);
         // The app menu belongs to no single window, so there is no window argument to check.
         // set_app_menu hands back the earlier menu directly, with no error to test first.
         resolve_command(call,
                         replaced(c, PageMenuPlaces::of(app).set_app_menu(app, menu.value())));
       }},
      // These two name a submenu's role in another system's application menu; this desktop has
      // no such roles, so they check their argument and change nothing.
      {"set_as_help_menu_for_nsapp",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "set_as_help_menu_for_nsapp");
         auto menu = c.node_arg(CommandArgs(call, "set_as_help_menu_for_nsapp"), {Kind::Submenu},
                                "a submenu");
         menu ? resolve_command(call) : reject_command(call, menu.error().message);
       }},
      {"set_as_windows_menu_for_nsapp",
       [](const App& app, CommandCall& call) {
         Call c(app, call, "set_as_windows_menu_for_nsapp");
         auto menu = c.node_arg(CommandArgs(call, "set_as_windows_menu_for_nsapp"), {Kind::Submenu},
                                "a submenu");
         menu ? resolve_command(call) : reject_command(call, menu.error().message);
       }},
  };
}

}  // namespace shell
