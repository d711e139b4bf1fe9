// "tray": tray icons that pages make, with an icon from their images and one of their menus. Trays
// are addressed by the resource ids that `new` returns, or found by the page's own ids; a page
// reaches only the trays that it made (platform/tray_resource.hpp).
#include <utility>

#include "shell/core/image_resource.hpp"
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/page_menu.hpp"
#include "shell/platform/resource_table.hpp"
#include "shell/platform/tray_resource.hpp"

namespace shell {

namespace {

// The icon files of a tray are the client's own, in a private folder that it makes and deletes; a
// page does not get to write files anywhere else.
constexpr const char* kNoTempDir =
    "a page cannot choose where the tray's icon files go: they stay in the client's private "
    "folder";

struct TrayCall {
  const App& app;
  CommandCall& call;
  CommandArgs args;
  ResourceTable& table;

  TrayCall(const App& a, CommandCall& c, std::string_view command)
      : app(a), call(c), args(c, command), table(ResourceTable::of(a)) {}

  const std::string& window() const { return call.window_label; }

  Result<std::shared_ptr<TrayResource>> tray() const {
    auto rid = args.unsigned_integer("rid");
    if (!rid) return rid.error();
    return table.registry().get_as<TrayResource>(window(), rid.value(), "a tray");
  }

  // The open tray of this window with the page's id `id`.
  std::shared_ptr<TrayResource> find(const std::string& id) const {
    for (const auto& resource : table.registry().owned_by(window())) {
      auto tray = std::dynamic_pointer_cast<TrayResource>(resource);
      if (tray && tray->id() == id) return tray;
    }
    return nullptr;
  }

  // The image `key` names as a tray icon; null gives none.
  Result<std::optional<TrayIconImage>> icon(std::string_view key) const {
    auto rid = args.optional_unsigned_integer(key);
    if (!rid) return rid.error();
    if (!rid.value()) return std::optional<TrayIconImage>{};
    auto image = table.registry().get_as<ImageResource>(window(), *rid.value(), "an image");
    if (!image) return image.error();
    const RgbaImage& pixels = image.value()->image();
    return std::optional<TrayIconImage>(TrayIconImage{pixels.width, pixels.height, pixels.rgba});
  }

  // The menu `key` names, shown live: the tray holds it, so it shows on after the page has closed
  // its handle, and changes to it show at once. Null gives none.
  Result<LiveTrayMenu> menu(std::string_view key) const {
    auto rid = args.optional_unsigned_integer(key);
    if (!rid) return rid.error();
    if (!rid.value()) return LiveTrayMenu{};
    auto node = table.registry().get_as<MenuNode>(window(), *rid.value(), "a menu or submenu");
    if (!node) return node.error();
    if (!node.value()->is_container()) {
      return ResourceRegistry::wrong_kind(*rid.value(), *node.value(), "a menu or submenu");
    }
    return LiveTrayMenu(
        [menu = std::move(node).value()] { return menu->realise_shell(false, nullptr); });
  }

  // A text that may be null, given or not: the setters need the member, `new` does not.
  Result<std::optional<std::string>> text(std::string_view key, bool required) const {
    if (required) {
      if (auto present = args.value(key); !present) return present.error();
    }
    return args.optional_string(key);
  }

  Result<void> no_temp_dir(std::string_view key, bool required) const {
    auto path = text(key, required);
    if (!path) return path.error();
    if (path.value()) return args.invalid_value(key, kNoTempDir);
    return {};
  }
};

// The id a tray gets when the page gives none: one that no open tray of the window has.
std::string default_id(const TrayCall& c, ResourceId rid) {
  std::string base = "tray-" + std::to_string(rid);
  std::string id = base;
  for (int n = 2; c.find(id); ++n) id = base + "-" + std::to_string(n);
  return id;
}

void create(const App& app, CommandCall& call) {
  TrayCall c(app, call, "new");
  // A bytes payload: the reader gives the bridge's text for it.
  if (c.args.is_bytes()) return reject_command(call, c.args.value("id").error().message);
  auto id = c.args.optional_string("id");
  if (!id) return reject_command(call, id.error().message);
  if (id.value() && c.find(*id.value())) {
    return reject_command(call, "a tray with the id " + *id.value() + " already exists");
  }
  auto icon = c.icon("icon");
  if (!icon) return reject_command(call, icon.error().message);
  auto menu = c.menu("menu");
  if (!menu) return reject_command(call, menu.error().message);
  auto tooltip = c.text("tooltip", false);
  if (!tooltip) return reject_command(call, tooltip.error().message);
  auto title = c.text("title", false);
  if (!title) return reject_command(call, title.error().message);
  auto on_left = c.args.optional_boolean("showMenuOnLeftClick");
  if (!on_left) return reject_command(call, on_left.error().message);
  if (auto as_template = c.args.optional_boolean("iconAsTemplate"); !as_template) {
    return reject_command(call, as_template.error().message);
  }
  if (auto temp = c.no_temp_dir("tempDirPath", false); !temp) {
    return reject_command(call, temp.error().message);
  }

  ResourceId rid = c.table.registry().next_id();
  TrayBuilder builder(TrayResource::shell_tray_id(rid));
  if (icon.value()) builder.icon(std::move(*icon.value()));
  if (tooltip.value()) builder.tooltip(std::move(*tooltip.value()));
  if (title.value()) builder.title(std::move(*title.value()));
  if (menu.value()) builder.live_menu(std::move(menu).value());
  builder.show_menu_on_left_click(on_left.value().value_or(true));
  auto tray = builder.build(app);
  if (!tray) return reject_command(call, tray.error().message);

  auto resource = std::make_shared<TrayResource>(
      app, rid, id.value() ? *id.value() : default_id(c, rid), std::move(tray).value());
  nlohmann::json described = resource->describe();
  c.table.add(app, c.window(), rid, std::move(resource));
  resolve_command(call, std::move(described));
}

// The setters: each finds the page's tray and hands it to `set`.
template <class Set>
GroupCommand setter(std::string_view command, Set set) {
  return [command, set](const App& app, CommandCall& call) {
    TrayCall c(app, call, command);
    auto tray = c.tray();
    if (!tray) return reject_command(call, tray.error().message);
    answer(call, set(c, tray.value()->tray()));
  };
}

}  // namespace

CommandTable tray_commands() {
  return {
      {"new", create},
      {"get_by_id",
       [](const App& app, CommandCall& call) {
         TrayCall c(app, call, "get_by_id");
         auto id = c.args.string("id");
         if (!id) return reject_command(call, id.error().message);
         auto tray = c.find(id.value());
         resolve_command(call, tray ? tray->describe() : nlohmann::json(nullptr));
       }},
      {"remove_by_id",
       [](const App& app, CommandCall& call) {
         TrayCall c(app, call, "remove_by_id");
         auto id = c.args.string("id");
         if (!id) return reject_command(call, id.error().message);
         auto tray = c.find(id.value());
         if (!tray) return resolve_command(call, false);
         // Closing the page's handle takes the tray off the desktop as the last reference goes,
         // so the answer comes once it is off.
         ResourceId rid = tray->rid();
         tray.reset();
         auto closed = c.table.registry().close(c.window(), rid);
         closed ? resolve_command(call, true) : reject_command(call, closed.error().message);
       }},
      {"set_icon", setter("set_icon",
                          [](const TrayCall& c, const Tray& tray) -> Result<void> {
                            if (auto present = c.args.value("icon"); !present)
                              return present.error();
                            auto icon = c.icon("icon");
                            if (!icon) return icon.error();
                            return tray.set_icon(std::move(icon).value());
                          })},
      // The template flag marks an icon that another system recolours to suit its menu bar; this
      // desktop shows icons as they are, so the flag is checked and changes nothing.
      {"set_icon_as_template", setter("set_icon_as_template",
                                      [](const TrayCall& c, const Tray&) -> Result<void> {
                                        auto as_template = c.args.boolean("asTemplate");
                                        if (!as_template) return as_template.error();
                                        return {};
                                      })},
      {"set_icon_with_as_template", setter("set_icon_with_as_template",
                                           [](const TrayCall& c, const Tray& tray) -> Result<void> {
                                             if (auto present = c.args.value("icon"); !present)
                                               return present.error();
                                             auto icon = c.icon("icon");
                                             if (!icon) return icon.error();
                                             auto as_template = c.args.boolean("asTemplate");
                                             if (!as_template) return as_template.error();
                                             return tray.set_icon(std::move(icon).value());
                                           })},
      {"set_menu", setter("set_menu",
                          [](const TrayCall& c, const Tray& tray) -> Result<void> {
                            if (auto present = c.args.value("menu"); !present)
                              return present.error();
                            auto menu = c.menu("menu");
                            if (!menu) return menu.error();
                            if (!menu.value()) return tray.set_menu(std::nullopt);
                            return tray.set_live_menu(std::move(menu).value());
                          })},
      {"set_show_menu_on_left_click",
       setter("set_show_menu_on_left_click",
              [](const TrayCall& c, const Tray& tray) -> Result<void> {
                auto on = c.args.boolean("onLeft");
                if (!on) return on.error();
                return tray.set_show_menu_on_left_click(on.value());
              })},
      {"set_temp_dir_path", setter("set_temp_dir_path",
                                   [](const TrayCall& c, const Tray&) -> Result<void> {
                                     return c.no_temp_dir("path", true);
                                   })},
      {"set_title", setter("set_title",
                           [](const TrayCall& c, const Tray& tray) -> Result<void> {
                             auto title = c.text("title", true);
                             if (!title) return title.error();
                             return tray.set_title(std::move(title).value());
                           })},
      {"set_tooltip", setter("set_tooltip",
                             [](const TrayCall& c, const Tray& tray) -> Result<void> {
                               auto tooltip = c.text("tooltip", true);
                               if (!tooltip) return tooltip.error();
                               return tray.set_tooltip(std::move(tooltip).value());
                             })},
      {"set_visible", setter("set_visible",
                             [](const TrayCall& c, const Tray& tray) -> Result<void> {
                               auto visible = c.args.boolean("visible");
                               if (!visible) return visible.error();
                               return tray.set_visible(visible.value());
                             })},
  };
}

}  // namespace shell
