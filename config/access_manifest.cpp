/*
 * Builds the table that decides which shell commands a page may call, keyed by text such as
 * "plugin:window|set_title". Constant lists of command names are joined with their group names,
 * and each resulting key receives copies of one common grant: the local pages plus three remote
 * origins, all tied to one window. The common grant is built first because its patterns can fail
 * to compile, and such an error is passed back before any key is made. The opener's URL scope and
 * the permission catalogue are added last.
 */
#include "config/access_manifest.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/fully_granted_groups.hpp"
#include "config/opener_url_scope.hpp"
#include "config/origins.hpp"
#include "config/permission_catalogue.hpp"
#include "config/product.hpp"

namespace zentrope_desktop_lib::config {

namespace {

// Granted commands by group, each group's commands in byte order.
constexpr std::string_view kAppGranted[] = {
    "bundle_type",       "identifier",      "name",
    "register_listener", "remove_listener", "supports_multiple_windows",
    "ulvek_version",     "version"};

// The catalogue knows six clipboard commands and puts none of them in the group's default set, so
// this choice cannot be derived from the defaults.
constexpr std::string_view kClipboardManagerGranted[] = {"read_text", "write_text"};

// "open_path" is in the catalogue too, but it is left out here and so gets no key in the manifest.
constexpr std::string_view kOpenerGranted[] = {"open_url", "reveal_item_in_dir"};

constexpr std::string_view kWebviewGranted[] = {"get_all_webviews", "internal_toggle_devtools",
                                                "webview_position", "webview_size"};

// Holds 35 of the catalogue's 78 window commands: the 28 of the default set plus "maximize",
// "minimize", "set_focus", "set_fullscreen", "set_title", "start_dragging" and "unmaximize".
// "toggle_maximize" is not among them, although "internal_toggle_maximize" is.
constexpr std::string_view kWindowGranted[] = {"activity_name",
                                               "available_monitors",
                                               "current_monitor",
                                               "cursor_position",
                                               "get_all_windows",
                                               "inner_position",
                                               "inner_size",
                                               "internal_toggle_maximize",
                                               "is_always_on_top",
                                               "is_closable",
                                               "is_decorated",
                                               "is_enabled",
                                               "is_focused",
                                               "is_fullscreen",
                                               "is_maximizable",
                                               "is_maximized",
                                               "is_minimizable",
                                               "is_minimized",
                                               "is_resizable",
                                               "is_visible",
                                               "maximize",
                                               "minimize",
                                               "monitor_from_point",
                                               "outer_position",
                                               "outer_size",
                                               "primary_monitor",
                                               "scale_factor",
                                               "scene_identifier",
                                               "set_focus",
                                               "set_fullscreen",
                                               "set_title",
                                               "start_dragging",
                                               "theme",
                                               "title",
                                               "unmaximize"};

struct GrantedGroup {
  std::string_view group;  // as the page calls it: without "core:"
  // Views an array with static storage, so it never dangles. The length comes from the array's
  // type, so a list can grow without an edit here.
  std::span<const std::string_view> commands;
};

// Groups may share command names, as autostart, menu and window do with "is_enabled", because the
// group is part of the key.
constexpr GrantedGroup kGrantedGroups[] = {
    {"app", kAppGranted},
    {"autostart", kAutostartCommands},
    {"clipboard-manager", kClipboardManagerGranted},
    {"dialog", kDialogCommands},
    {"event", kCoreEventCommands},
    {"image", kCoreImageCommands},
    {"menu", kCoreMenuCommands},
    {"notification", kNotificationCommands},
    {"opener", kOpenerGranted},
    {"path", kCorePathCommands},
    {"resources", kCoreResourcesCommands},
    {"tray", kCoreTrayCommands},
    {"webview", kWebviewGranted},
    {"window", kWindowGranted},
};

// Commands that hold the common grant more than once: once per permission set that grants them.
struct RepeatedGrant {
  std::string_view key;
  std::size_t copies;
};

// The text must equal the built key exactly: an entry that matches no granted command has no
// effect and raises no error.
constexpr RepeatedGrant kRepeatedGrants[] = {
    {"plugin:dialog|message", 3},
    {"plugin:dialog|open", 2},
    {"plugin:dialog|save", 2},
    {"plugin:event|emit", 2},
    {"plugin:event|emit_to", 2},
    {"plugin:event|listen", 2},
    {"plugin:event|unlisten", 2},
    {"plugin:opener|open_url", 2},
    {"plugin:webview|internal_toggle_devtools", 2},
    {"plugin:window|is_fullscreen", 2},
};

// Falls back to 1, so a granted command without an entry in the table still holds the common grant
// once.
std::size_t copies_of(std::string_view key) {
  for (const RepeatedGrant& repeated : kRepeatedGrants) {
    if (repeated.key == key) return repeated.copies;
  }
  return 1;
}

// The built-in pages and the three service origins, each in the window "main".
shell::Result<std::vector<shell::CommandGrant>> build_common_grant() {
  // The label is compiled as a glob pattern. The same constant labels the main window in the app
  // definition, which keeps the grants and the window in step.
  auto main_window = shell::GlobPattern::compile(kMainWindowLabel);
  if (!main_window) return main_window.error();

  std::vector<shell::CommandGrant> grants;
  shell::CommandGrant local;
  local.origin = shell::OriginScope::local();
  local.windows = {main_window.value()};
  grants.push_back(std::move(local));

  for (std::string_view origin : {kServiceOrigin, kWwwOrigin, kStaffOrigin}) {
    auto scope = shell::OriginScope::remote(origin);
    // An origin that does not parse ends the build instead of leaving the list one grant short.
    if (!scope) return scope.error();
    shell::CommandGrant remote;
    remote.origin = std::move(scope).value();
    remote.windows = {main_window.value()};
    grants.push_back(std::move(remote));
  }
  return grants;
}

}  // namespace

shell::Result<shell::AccessManifest> build_access_manifest() {
  auto common = build_common_grant();
  if (!common) return common.error();

  shell::AccessManifest manifest;
  for (const GrantedGroup& group : kGrantedGroups) {
    for (std::string_view command : group.commands) {
      std::string key = "plugin:";
      key.append(group.group).append("|").append(command);
      std::vector<shell::CommandGrant> grants;
      // "plugin:dialog|message" gets 3 copies of the 4 common grants, 12 in all; a command outside
      // the repeat table gets 4.
      for (std::size_t copy = copies_of(key); copy > 0; --copy) {
        grants.insert(grants.end(), common.value().begin(), common.value().end());
      }
      // emplace keeps an existing entry and reports false, so a command listed twice within its
      // group stops the build. The key is not moved, so the message can still name it.
      if (!manifest.granted_commands.emplace(key, std::move(grants)).second) {
        return shell::make_error("access manifest grants " + key + " twice");
      }
    }
  }

  // Keyed by the bare group name, unlike the command keys, so it is not tied to a single opener
  // command.
  manifest.group_scopes.emplace("opener", shell::ScopeEntry{opener_default_url_scope(), {}});
  manifest.lists_program_commands = false;
  manifest.catalogue = build_permission_catalogue();
  return manifest;
}

}  // namespace zentrope_desktop_lib::config
