/*
 * Pins the content of the client's access manifest: which commands are granted, to which origins
 * and windows, and in what order. The tests read one shared manifest from several sides, by
 * totals, by key order, by the grants under each key and by comparison with the permission
 * catalogue it carries. A deliberate change to the grants therefore usually means changing several
 * tables here together.
 */
#include "config/access_manifest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/origins.hpp"

namespace zentrope_desktop_lib::config {
namespace {

// Built once on first use, and handed out as const so that no test can alter what the next one
// reads.
const shell::AccessManifest& manifest() {
  static const shell::AccessManifest built = [] {
    auto result = build_access_manifest();
    if (!result) ADD_FAILURE() << result.error().message;
    return std::move(result).value();
  }();
  return built;
}

// The part between "plugin:" and the bar. For "plugin:menu|append" the group starts at 7 and the
// bar is at 11, which gives the four letters "menu".
std::string group_of(const std::string& key) {
  const std::size_t start = std::string("plugin:").size();
  return key.substr(start, key.find('|') - start);
}

// The part after the bar: "append" for "plugin:menu|append".
std::string command_of(const std::string& key) {
  return key.substr(key.find('|') + 1);
}

TEST(ClientAccessManifest, HoldsTheGrantedCommandsAndNothingElse) {
  std::size_t grants = 0;
  std::set<std::string> groups;
  for (const auto& [key, list] : manifest().granted_commands) {
    EXPECT_TRUE(key.starts_with("plugin:")) << key;
    EXPECT_FALSE(list.empty()) << key;
    groups.insert(group_of(key));
    grants += list.size();
  }
  EXPECT_EQ(manifest().granted_commands.size(), 125u);
  // Follows from the table of repeated keys further down: 125 keys, plus 11 extra copies (two for
  // message, one for each of nine others), make 136 copies of four grants, which is 544.
  EXPECT_EQ(grants, 544u);
  EXPECT_EQ(groups, (std::set<std::string>{"app", "autostart", "clipboard-manager", "dialog",
                                           "event", "image", "menu", "notification", "opener",
                                           "path", "resources", "tray", "webview", "window"}));
  EXPECT_TRUE(manifest().denied_commands.empty());
  EXPECT_TRUE(manifest().command_scopes.empty());
  EXPECT_FALSE(manifest().lists_program_commands);
  // Near misses and commands left out on purpose of the totals: the totals alone would not notice
  // one command swapped for another. "plugin:core:app|version" has the catalogue's group name,
  // which keys do not use.
  for (const char* absent :
       {"plugin:opener|open_path", "plugin:deep-link|get_current", "plugin:window-state|filename",
        "plugin:global-shortcut|register", "plugin:window|close", "plugin:app|app_hide",
        "plugin:core:app|version", "set_export_progress", "clear_export_progress", "prevent_sleep",
        "allow_sleep"}) {
    EXPECT_FALSE(manifest().granted_commands.contains(absent)) << absent;
  }
}

TEST(ClientAccessManifest, KeysAreInByteOrder) {
  std::vector<std::string> keys;
  for (const auto& entry : manifest().granted_commands) keys.push_back(entry.first);
  // Strings compare byte by byte, so a name that is the beginning of another comes first, as
  // remove does before remove_at.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  const auto position = [&](const char* key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  EXPECT_LT(position("plugin:app|version"), position("plugin:autostart|disable"));
  EXPECT_LT(position("plugin:menu|remove"), position("plugin:menu|remove_at"));
  EXPECT_LT(position("plugin:menu|set_as_window_menu"),
            position("plugin:menu|set_as_windows_menu_for_nsapp"));
  EXPECT_EQ(keys.front(), "plugin:app|bundle_type");
  EXPECT_EQ(keys.back(), "plugin:window|unmaximize");
}

// The common grant is four entries in a fixed order: local, service, www, staff. A repeated key
// holds that whole group again rather than each origin several times in a row. The empty text
// stands for the local entry.
TEST(ClientAccessManifest, EveryKeyHoldsTheCommonGrantWholeAndRepeatedWhereListed) {
  const std::vector<std::string> common = {"", std::string(kServiceOrigin), std::string(kWwwOrigin),
                                           std::string(kStaffOrigin)};
  const std::map<std::string, std::size_t> repeated = {
      {"plugin:dialog|message", 3},
      {"plugin:dialog|open", 2},
      {"plugin:dialog|save", 2},
      {"plugin:event|emit", 2},
      {"plugin:event|emit_to", 2},
      {"plugin:event|listen", 2},
      {"plugin:event|unlisten", 2},
      {"plugin:opener|open_url", 2},
      {"plugin:webview|internal_toggle_devtools", 2},
      {"plugin:window|is_fullscreen", 2}};

  for (const auto& [key, list] : manifest().granted_commands) {
    const auto it = repeated.find(key);
    const std::size_t copies = it == repeated.end() ? 1 : it->second;
    // Fatal, because the index arithmetic below assumes whole groups of four.
    ASSERT_EQ(list.size(), 4 * copies) << key;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const shell::CommandGrant& grant = list[i];
      // With three copies there are twelve entries, and entry 5 is again the service origin, since
      // 5 % 4 is 1.
      const std::string& origin = common[i % 4];
      EXPECT_EQ(grant.origin.kind(),
                origin.empty() ? shell::OriginScope::Kind::Local : shell::OriginScope::Kind::Remote)
          << key;
      EXPECT_EQ(grant.origin.pattern_text(), origin) << key;
      ASSERT_EQ(grant.windows.size(), 1u) << key;
      EXPECT_EQ(grant.windows[0].source(), "main") << key;
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_FALSE(grant.scope_id.has_value()) << key;
    }
  }
}

// Compares the pattern pointers of the first and the last key. Equal pointers mean one compiled
// pattern serves both, which equal texts would not show.
TEST(ClientAccessManifest, OriginPatternsAreCompiledOnceAndShared) {
  const auto& grants = manifest().granted_commands;
  const auto& first = grants.begin()->second;
  const auto& last = grants.rbegin()->second;
  // Starts at 1 because entry 0 is the local grant, whose pattern text is empty.
  for (std::size_t i = 1; i < 4; ++i) {
    ASSERT_NE(first[i].origin.pattern(), nullptr);
    EXPECT_EQ(first[i].origin.pattern(), last[i].origin.pattern());
  }
}

TEST(ClientAccessManifest, OpenerHasTheOnlyGroupScope) {
  ASSERT_EQ(manifest().group_scopes.size(), 1u);
  const auto it = manifest().group_scopes.find("opener");
  ASSERT_NE(it, manifest().group_scopes.end());
  const std::vector<nlohmann::json> expected = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  // Compares whole vectors, so the order of the allowed addresses counts as well as their content.
  EXPECT_EQ(it->second.allow, expected);
  EXPECT_TRUE(it->second.deny.empty());
}

// The granted commands are the catalogue's default sets expanded, with the listed differences;
// checking one against the other catches a command missing from or mistyped in either table.
TEST(ClientAccessManifest, AgreesWithTheCatalogueDefaultSets) {
  const shell::PermissionCatalogue& catalogue = manifest().catalogue;
  // Regroups the flat keys by group name, so that each group can be compared with its sets as a
  // whole.
  std::map<std::string, std::set<std::string>> granted;
  for (const auto& entry : manifest().granted_commands) {
    granted[group_of(entry.first)].insert(command_of(entry.first));
  }

  // One row per catalogue group. The catalogue writes "core:app" where command keys write "app",
  // hence two names. If default_set_granted is false, only the commands in beyond_default may be
  // granted, and with both empty the group must have no grants.
  struct Expectation {
    const char* catalogue_group;
    const char* key_group;
    bool default_set_granted;
    std::set<std::string> beyond_default;
  };
  const Expectation expectations[] = {
      {"core:app", "app", true, {}},
      {"core:event", "event", true, {}},
      {"core:image", "image", true, {}},
      {"core:menu", "menu", true, {}},
      {"core:path", "path", true, {}},
      {"core:resources", "resources", true, {}},
      {"core:tray", "tray", true, {}},
      {"core:webview", "webview", true, {}},
      {"autostart", "autostart", true, {}},
      {"dialog", "dialog", true, {}},
      {"notification", "notification", true, {}},
      {"opener", "opener", true, {}},
      {"core:window",
       "window",
       true,
       {"maximize", "minimize", "set_focus", "set_fullscreen", "set_title", "start_dragging",
        "unmaximize"}},
      {"clipboard-manager", "clipboard-manager", false, {"read_text", "write_text"}},
      {"deep-link", "deep-link", false, {}},
      {"global-shortcut", "global-shortcut", false, {}},
      {"window-state", "window-state", false, {}},
  };
  for (const Expectation& e : expectations) {
    std::set<std::string> expected = e.beyond_default;
    const shell::SetBundle* defaults = catalogue.find_default_set(e.catalogue_group);
    // Looked up even for groups whose defaults are not granted, so a misspelt group name fails
    // here instead of passing as an empty group.
    ASSERT_NE(defaults, nullptr) << e.catalogue_group;
    if (e.default_set_granted) {
      for (const std::string& member : defaults->members) {
        // A bundle lists names of sets, not commands, so each member is resolved within its group
        // and its commands are merged. Duplicates between sets vanish in the std::set.
        const shell::CommandSet* set = catalogue.find_set(e.catalogue_group, member);
        ASSERT_NE(set, nullptr) << e.catalogue_group << " " << member;
        expected.insert(set->allowed_commands.begin(), set->allowed_commands.end());
      }
    }
    // For a group without keys, such as deep-link, the lookup creates an empty set, which is what
    // its row expects. Equality catches missing and surplus commands alike.
    EXPECT_EQ(granted[e.key_group], expected) << e.catalogue_group;
  }
}

}  // namespace
}  // namespace zentrope_desktop_lib::config
