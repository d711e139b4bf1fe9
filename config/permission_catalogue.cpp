/*
 * Describes every permission group the shell is told about: its commands, its default set and any
 * extra sets. The constant tables come in pairs, commands and defaults, and
 * build_permission_catalogue feeds each pair through one local helper into a map keyed by group
 * name. Groups whose commands are all granted take their command list from the shared header,
 * while the others list their commands here, including ones the access manifest does not grant.
 * Two small builders supply the sets that do not follow from a command name. Nothing here reports
 * an error, so a misspelt name is not caught in this code.
 */
#include "config/permission_catalogue.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/fully_granted_groups.hpp"
#include "config/opener_url_scope.hpp"

namespace zentrope_desktop_lib::config {

namespace {

// Per group: its commands (each gets an "allow-" and a "deny-" set) and the members of its
// default set, in the order the default set lists them.
constexpr std::string_view kAutostartDefaults[] = {"allow-enable", "allow-disable",
                                                   "allow-is-enabled"};

// The full list of the group, not the granted one: the manifest grants only "read_text" and
// "write_text". The other four still get their "allow-" and "deny-" sets.
constexpr std::string_view kClipboardManagerCommands[] = {
    "clear", "read_image", "read_text", "write_html", "write_image", "write_text"};
// C++ has no zero-length built-in arrays, so an empty list is a std::array of size 0, which
// converts to an empty span just as the other tables convert to filled ones. An empty default set
// means that naming the group's default brings in no command.
constexpr std::array<std::string_view, 0> kClipboardManagerDefaults{};

// The "core" group has no commands of its own. It exists for its default set, which gathers the
// defaults of the nine "core:" groups.
constexpr std::array<std::string_view, 0> kCoreCommands{};
// These members carry their group's name because they belong to other groups, while the other
// default tables use bare names such as "allow-version". Each prefix must match a group name
// passed to add below: "core:path:default" stands for the default set of "core:path". A new
// "core:" group needs a line here to be part of the overall default.
constexpr std::string_view kCoreDefaults[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default"};

// Fifteen commands, of which the manifest grants the eight that are also in the default set. A
// command such as "set_app_theme" is therefore known to the catalogue but has no grant.
constexpr std::string_view kCoreAppCommands[] = {"app_hide",
                                                 "app_show",
                                                 "bundle_type",
                                                 "default_window_icon",
                                                 "fetch_data_store_identifiers",
                                                 "identifier",
                                                 "name",
                                                 "register_listener",
                                                 "remove_data_store",
                                                 "remove_listener",
                                                 "set_app_theme",
                                                 "set_dock_visibility",
                                                 "supports_multiple_windows",
                                                 "ulvek_version",
                                                 "version"};
// Set names swap the command's underscores for hyphens: "ulvek_version" becomes
// "allow-ulvek-version". The same eight commands stand in the manifest's app list, and the two
// lists are kept by hand, so a change to one does not reach the other.
constexpr std::string_view kCoreAppDefaults[] = {
    "allow-version",         "allow-name",
    "allow-ulvek-version",   "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows"};

// Covers all four event commands, in an order of its own: the shared command list is in byte order
// and starts with "emit", while this one starts with "allow-listen".
constexpr std::string_view kCoreEventDefaults[] = {"allow-listen", "allow-unlisten", "allow-emit",
                                                   "allow-emit-to"};

// One entry for each of the five commands in the shared image list. A sixth command there would be
// granted by the manifest at once but would stay outside this set until it is added here.
constexpr std::string_view kCoreImageDefaults[] = {"allow-new", "allow-from-bytes",
                                                   "allow-from-path", "allow-rgba", "allow-size"};

// All 22 menu commands are present, in a different order from the shared list, so compare the two
// by name and not by position. "allow-set-as-window-menu" and
// "allow-set-as-windows-menu-for-nsapp" differ by more than the suffix: note the "s".
constexpr std::string_view kCoreMenuDefaults[] = {"allow-new",
                                                  "allow-append",
                                                  "allow-prepend",
                                                  "allow-insert",
                                                  "allow-remove",
                                                  "allow-remove-at",
                                                  "allow-items",
                                                  "allow-get",
                                                  "allow-popup",
                                                  "allow-create-default",
                                                  "allow-set-as-app-menu",
                                                  "allow-set-as-window-menu",
                                                  "allow-text",
                                                  "allow-set-text",
                                                  "allow-is-enabled",
                                                  "allow-set-enabled",
                                                  "allow-set-accelerator",
                                                  "allow-set-as-windows-menu-for-nsapp",
                                                  "allow-set-as-help-menu-for-nsapp",
                                                  "allow-is-checked",
                                                  "allow-set-checked",
                                                  "allow-set-icon"};

// All eight path commands. "allow-resolve" does not take in "resolve_directory", which has its own
// entry just before it.
constexpr std::string_view kCorePathDefaults[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

// "close" here belongs to the resources group. The window group has a command of the same name,
// which is neither in that group's defaults nor granted.
constexpr std::string_view kCoreResourcesDefaults[] = {"allow-close"};

// All twelve tray commands. The hyphenated form hides where a name comes from, so search for the
// underscore spelling to find the command: "allow-get-by-id" is "get_by_id".
constexpr std::string_view kCoreTrayDefaults[] = {"allow-new",
                                                  "allow-get-by-id",
                                                  "allow-remove-by-id",
                                                  "allow-set-icon",
                                                  "allow-set-menu",
                                                  "allow-set-tooltip",
                                                  "allow-set-title",
                                                  "allow-set-visible",
                                                  "allow-set-temp-dir-path",
                                                  "allow-set-icon-as-template",
                                                  "allow-set-icon-with-as-template",
                                                  "allow-set-show-menu-on-left-click"};

// Eighteen commands, of which the manifest grants four. The rest, such as "create_webview" and
// "webview_close", are listed so that their permission sets exist. Names in this group mostly
// carry "webview", which keeps "webview_position" (granted) apart from "set_webview_position" (not
// granted).
constexpr std::string_view kCoreWebviewCommands[] = {"clear_all_browsing_data",
                                                     "create_webview",
                                                     "create_webview_window",
                                                     "get_all_webviews",
                                                     "internal_toggle_devtools",
                                                     "print",
                                                     "reparent",
                                                     "set_webview_auto_resize",
                                                     "set_webview_background_color",
                                                     "set_webview_focus",
                                                     "set_webview_position",
                                                     "set_webview_size",
                                                     "set_webview_zoom",
                                                     "webview_close",
                                                     "webview_hide",
                                                     "webview_position",
                                                     "webview_show",
                                                     "webview_size"};
// The same four commands as the manifest's webview list. "internal_toggle_devtools" is also in its
// repeat table, so that key holds 8 grants while the other three hold 4 each.
constexpr std::string_view kCoreWebviewDefaults[] = {"allow-get-all-webviews",
                                                     "allow-webview-position", "allow-webview-size",
                                                     "allow-internal-toggle-devtools"};

// Every window command, 78 in all, against 35 granted. Adding a name here creates its sets but
// gives no page access, since grants come from the manifest's own window list. Among those left
// without a grant are "create", "close", "destroy", "show" and "hide". A name granted there should
// also appear here, because nothing compares the two lists.
constexpr std::string_view kCoreWindowCommands[] = {"activity_name",
                                                    "available_monitors",
                                                    "center",
                                                    "close",
                                                    "create",
                                                    "current_monitor",
                                                    "cursor_position",
                                                    "destroy",
                                                    "get_all_windows",
                                                    "hide",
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
                                                    "request_user_attention",
                                                    "scale_factor",
                                                    "scene_identifier",
                                                    "set_always_on_bottom",
                                                    "set_always_on_top",
                                                    "set_background_color",
                                                    "set_badge_count",
                                                    "set_badge_label",
                                                    "set_closable",
                                                    "set_content_protected",
                                                    "set_cursor_grab",
                                                    "set_cursor_icon",
                                                    "set_cursor_position",
                                                    "set_cursor_visible",
                                                    "set_decorations",
                                                    "set_effects",
                                                    "set_enabled",
                                                    "set_focus",
                                                    "set_focusable",
                                                    "set_fullscreen",
                                                    "set_icon",
                                                    "set_ignore_cursor_events",
                                                    "set_max_size",
                                                    "set_maximizable",
                                                    "set_min_size",
                                                    "set_minimizable",
                                                    "set_overlay_icon",
                                                    "set_position",
                                                    "set_progress_bar",
                                                    "set_resizable",
                                                    "set_shadow",
                                                    "set_simple_fullscreen",
                                                    "set_size",
                                                    "set_size_constraints",
                                                    "set_skip_taskbar",
                                                    "set_theme",
                                                    "set_title",
                                                    "set_title_bar_style",
                                                    "set_visible_on_all_workspaces",
                                                    "show",
                                                    "start_dragging",
                                                    "start_resize_dragging",
                                                    "theme",
                                                    "title",
                                                    "toggle_maximize",
                                                    "unmaximize",
                                                    "unminimize"};
// These 28 commands are all granted, but the manifest goes further: seven granted commands,
// "set_title" and "start_dragging" among them, are not in this set. The default set is therefore
// no guide to what a page may call. "allow-internal-toggle-maximize" is a member, while the
// separate "toggle_maximize" command is neither a default nor granted.
constexpr std::string_view kCoreWindowDefaults[] = {
    "allow-get-all-windows",    "allow-scale-factor",
    "allow-inner-position",     "allow-outer-position",
    "allow-inner-size",         "allow-outer-size",
    "allow-is-fullscreen",      "allow-is-minimized",
    "allow-is-maximized",       "allow-is-focused",
    "allow-is-decorated",       "allow-is-resizable",
    "allow-is-maximizable",     "allow-is-minimizable",
    "allow-is-closable",        "allow-is-visible",
    "allow-is-enabled",         "allow-title",
    "allow-current-monitor",    "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors",
    "allow-cursor-position",    "allow-theme",
    "allow-is-always-on-top",   "allow-activity-name",
    "allow-scene-identifier",   "allow-internal-toggle-maximize"};

// The manifest has no deep-link group, so none of these four commands gets a grant. The link
// scheme itself is set in the app definition, under the plugin entry of the same name.
constexpr std::string_view kDeepLinkCommands[] = {"get_current", "is_registered", "register",
                                                  "unregister"};
// Only the first of the four commands is a default; "register", "unregister" and "is_registered"
// have to be allowed by name.
constexpr std::string_view kDeepLinkDefaults[] = {"allow-get-current"};

// The "ask" and "confirm" sets are not members, and need not be for the command itself: they allow
// "message", which "allow-message" already covers.
constexpr std::string_view kDialogDefaults[] = {"allow-message", "allow-save", "allow-open"};

// Catalogued only: the manifest grants no command of this group. "register" and "register_all" are
// separate commands with separate sets, as are their "unregister" forms.
constexpr std::string_view kGlobalShortcutCommands[] = {"is_registered", "register", "register_all",
                                                        "unregister", "unregister_all"};
// Empty like the clipboard default, so the group's default set allows none of the five commands.
constexpr std::array<std::string_view, 0> kGlobalShortcutDefaults{};

// All sixteen notification commands. Similar names are distinct commands here:
// "is_permission_granted", "check_permissions", "permission_state" and "request_permission" each
// have their own set, and leaving one out would not be covered by another.
constexpr std::string_view kNotificationDefaults[] = {"allow-is-permission-granted",
                                                      "allow-request-permission",
                                                      "allow-notify",
                                                      "allow-register-action-types",
                                                      "allow-register-listener",
                                                      "allow-cancel",
                                                      "allow-get-pending",
                                                      "allow-remove-active",
                                                      "allow-get-active",
                                                      "allow-check-permissions",
                                                      "allow-show",
                                                      "allow-batch",
                                                      "allow-list-channels",
                                                      "allow-delete-channel",
                                                      "allow-create-channel",
                                                      "allow-permission-state"};

// "open_path" is the one command of the three that is neither in the default set nor granted by
// the manifest.
constexpr std::string_view kOpenerCommands[] = {"open_path", "open_url", "reveal_item_in_dir"};
// The last member names no command. It refers to the extra set made in opener_extra_sets, so the
// text here and the identifier there must stay equal.
constexpr std::string_view kOpenerDefaults[] = {"allow-open-url", "allow-reveal-item-in-dir",
                                                "allow-default-urls"};

// All three are in the group's default set, yet the manifest has no window-state group and grants
// none of them. Being a default and being granted are separate matters in these tables.
constexpr std::string_view kWindowStateCommands[] = {"filename", "restore_state",
                                                     "save_window_state"};
constexpr std::string_view kWindowStateDefaults[] = {"allow-filename", "allow-restore-state",
                                                     "allow-save-window-state"};

// Makes a set with its own name whose only command is "message". The conditional picks one of the
// two member vectors by reference, so the name is added to the set itself and the other vector
// stays empty: ("deny-ask", false) gives denied_commands {"message"} and no allowed command. As
// the entry is "message" itself, "deny-ask" cannot single out one kind of dialog.
shell::CommandSet message_alias(std::string_view name, bool allow) {
  shell::CommandSet set;
  set.identifier = std::string(name);
  (allow ? set.allowed_commands : set.denied_commands).emplace_back("message");
  return set;
}

// "ask" and "confirm" are message dialogs with other buttons, so their sets stand for "message".
std::vector<shell::CommandSet> dialog_extra_sets() {
  return {message_alias("allow-ask", true), message_alias("allow-confirm", true),
          message_alias("deny-ask", false), message_alias("deny-confirm", false)};
}

// A scope-only set: it names no command, only the URLs the opener may open.
std::vector<shell::CommandSet> opener_extra_sets() {
  shell::CommandSet set;
  // Has to match the last entry of kOpenerDefaults letter for letter, since the default set refers
  // to this one by name.
  set.identifier = "allow-default-urls";
  // Comes from the same function as the manifest's group-wide opener scope, so a URL pattern added
  // there reaches both.
  set.scope_allow = opener_default_url_scope();
  std::vector<shell::CommandSet> sets;
  // Moving the set in hands over its URL list. Returning a braced list would copy it, because the
  // elements of an initializer_list are const.
  sets.push_back(std::move(set));
  return sets;
}

}  // namespace

// Makes a new catalogue on each call and returns it by value. Eighteen groups are added, four more
// than the manifest grants from: "core", which has no commands, and "deep-link", "global-shortcut"
// and "window-state". The "core:" prefix is part of the name here, while the manifest drops it:
// commands of "core:window" are granted under "plugin:window|".
shell::PermissionCatalogue build_permission_catalogue() {
  shell::PermissionCatalogue catalogue;
  // The two spans take built-in arrays and empty std::arrays alike. They have the same type, so
  // swapping commands and defaults in a call would still compile. The last argument is empty
  // unless a group has sets beyond the ones made from its commands.
  auto add = [&](std::string_view group, std::span<const std::string_view> commands,
                 std::span<const std::string_view> defaults,
                 std::vector<shell::CommandSet> extra_sets = {}) {
    // insert_or_assign replaces an earlier entry, so adding a group twice keeps the later one
    // without an error, unlike the manifest, which refuses a repeated command.
    catalogue.groups.insert_or_assign(
        std::string(group), shell::make_group_manifest(commands, defaults, std::move(extra_sets)));
  };
  add("autostart", kAutostartCommands, kAutostartDefaults);
  add("clipboard-manager", kClipboardManagerCommands, kClipboardManagerDefaults);
  // The order of the calls does not matter to this code: this default set names groups that are
  // added only later, and names are all it holds.
  add("core", kCoreCommands, kCoreDefaults);
  add("core:app", kCoreAppCommands, kCoreAppDefaults);
  add("core:event", kCoreEventCommands, kCoreEventDefaults);
  add("core:image", kCoreImageCommands, kCoreImageDefaults);
  add("core:menu", kCoreMenuCommands, kCoreMenuDefaults);
  add("core:path", kCorePathCommands, kCorePathDefaults);
  add("core:resources", kCoreResourcesCommands, kCoreResourcesDefaults);
  add("core:tray", kCoreTrayCommands, kCoreTrayDefaults);
  add("core:webview", kCoreWebviewCommands, kCoreWebviewDefaults);
  add("core:window", kCoreWindowCommands, kCoreWindowDefaults);
  add("deep-link", kDeepLinkCommands, kDeepLinkDefaults);
  // The extra sets bring in "allow-ask", "allow-confirm" and their "deny-" forms, which could not
  // come from kDialogCommands because no such commands exist.
  add("dialog", kDialogCommands, kDialogDefaults, dialog_extra_sets());
  add("global-shortcut", kGlobalShortcutCommands, kGlobalShortcutDefaults);
  add("notification", kNotificationCommands, kNotificationDefaults);
  // Without the extra set, the default's "allow-default-urls" member would refer to a set that
  // this group does not define.
  add("opener", kOpenerCommands, kOpenerDefaults, opener_extra_sets());
  add("window-state", kWindowStateCommands, kWindowStateDefaults);
  return catalogue;
}

}  // namespace zentrope_desktop_lib::config
