// Command lists of the groups whose every command the access manifest grants: the catalogue's
// sets and the manifest's grants are built from the same list, so the two cannot drift apart.
#pragma once

#include <string_view>

namespace zentrope_desktop_lib::config {

// A name added here gains a grant for the local pages and the three service origins as well as its
// permission sets. The default set is a separate list in the catalogue and has to be extended by
// hand.
inline constexpr std::string_view kAutostartCommands[] = {"disable", "enable", "is_enabled"};

// "ask" and "confirm" are missing because they are no commands of their own: the catalogue maps
// their sets to "message". All three commands here are in the manifest's repeat table, "message"
// with 3 copies and the others with 2.
inline constexpr std::string_view kDialogCommands[] = {"message", "open", "save"};

// Each of these is in the repeat table with 2 copies, so each key holds 8 grants. Renaming one
// here without renaming it there would drop it to 4 with no error.
inline constexpr std::string_view kCoreEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};

// "new" also occurs in the menu and tray lists. The keys still differ, as in "plugin:image|new"
// and "plugin:menu|new".
inline constexpr std::string_view kCoreImageCommands[] = {"from_bytes", "from_path", "new", "rgba",
                                                          "size"};

// A name may appear only once in a list, since a second one would make the same key and fail the
// manifest build. "set_as_window_menu" and "set_as_windows_menu_for_nsapp" are two different
// commands.
inline constexpr std::string_view kCoreMenuCommands[] = {"append",
                                                         "create_default",
                                                         "get",
                                                         "insert",
                                                         "is_checked",
                                                         "is_enabled",
                                                         "items",
                                                         "new",
                                                         "popup",
                                                         "prepend",
                                                         "remove",
                                                         "remove_at",
                                                         "set_accelerator",
                                                         "set_as_app_menu",
                                                         "set_as_help_menu_for_nsapp",
                                                         "set_as_window_menu",
                                                         "set_as_windows_menu_for_nsapp",
                                                         "set_checked",
                                                         "set_enabled",
                                                         "set_icon",
                                                         "set_text",
                                                         "text"};

// "register_listener" is also an app command. Granting or removing it here leaves
// "plugin:app|register_listener" as it is.
inline constexpr std::string_view kNotificationCommands[] = {"batch",
                                                             "cancel",
                                                             "check_permissions",
                                                             "create_channel",
                                                             "delete_channel",
                                                             "get_active",
                                                             "get_pending",
                                                             "is_permission_granted",
                                                             "list_channels",
                                                             "notify",
                                                             "permission_state",
                                                             "register_action_types",
                                                             "register_listener",
                                                             "remove_active",
                                                             "request_permission",
                                                             "show"};

// The names are in byte order, where a prefix comes first: "resolve" before "resolve_directory".
inline constexpr std::string_view kCorePathCommands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};

// Stays an array despite its single name, because both users take the list as a span.
inline constexpr std::string_view kCoreResourcesCommands[] = {"close"};

// Three names begin with "set_icon" and are separate commands. Keys are compared whole, so a grant
// for one does not cover the others.
inline constexpr std::string_view kCoreTrayCommands[] = {"get_by_id",
                                                         "new",
                                                         "remove_by_id",
                                                         "set_icon",
                                                         "set_icon_as_template",
                                                         "set_icon_with_as_template",
                                                         "set_menu",
                                                         "set_show_menu_on_left_click",
                                                         "set_temp_dir_path",
                                                         "set_title",
                                                         "set_tooltip",
                                                         "set_visible"};

}  // namespace zentrope_desktop_lib::config
