/*
 * Checks the permission catalogue as data: its groups and their sizes, exact lookups by name, the
 * default sets, and the rule that gives a command one allow set and one deny set. The catalogue is
 * built once and shared read-only, so the tests do not depend on their order. Tests that walk all
 * groups check the general rules, and the few sets that break the rule are listed in one helper
 * and pinned by tests of their own. The last test runs the group builder on a tiny input instead
 * of the real catalogue.
 */
#include "config/permission_catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zentrope_desktop_lib::config {
namespace {

using shell::CommandSet;
using shell::PermissionCatalogue;

// The local static is built on the first call and lives until the program ends. Pointers returned
// by the lookups therefore stay valid and can be compared across calls, which the tests on set
// identity rely on.
const PermissionCatalogue& catalogue() {
  static const PermissionCatalogue built = build_permission_catalogue();
  return built;
}

// Gives the expected values the same type as the stored members, so EXPECT_EQ compares the text
// and order of the strings and not the addresses of literals.
std::vector<std::string> strings(std::initializer_list<const char*> items) {
  return {items.begin(), items.end()};
}

TEST(PermissionCatalogue, HoldsTheEighteenGroupsInByteOrder) {
  struct GroupCount {
    const char* group;
    std::size_t sets;
  };
  // The counts include both allow and deny sets, so a group that only follows the rule has an even
  // count: 30 sets in core:app are 15 commands. Dialog's 10 are three commands twice plus four
  // alias sets, and opener's 7 are three commands twice plus one scope-only set.
  const GroupCount expected[] = {{"autostart", 6},
                                 {"clipboard-manager", 12},
                                 {"core", 0},
                                 {"core:app", 30},
                                 {"core:event", 8},
                                 {"core:image", 10},
                                 {"core:menu", 44},
                                 {"core:path", 16},
                                 {"core:resources", 2},
                                 {"core:tray", 24},
                                 {"core:webview", 36},
                                 {"core:window", 156},
                                 {"deep-link", 8},
                                 {"dialog", 10},
                                 {"global-shortcut", 10},
                                 {"notification", 32},
                                 {"opener", 7},
                                 {"window-state", 6}};
  // This must stop the test on a mismatch, because the loop advances the catalogue's iterator once
  // per expected row and would run past the end if groups were absent.
  ASSERT_EQ(catalogue().groups.size(), std::size(expected));
  std::size_t total = 0;
  auto it = catalogue().groups.begin();
  for (const GroupCount& e : expected) {
    // The binding refers to the element in the map, so it stays good after the iterator has moved
    // on.
    const auto& [name, group] = *it++;
    EXPECT_EQ(name, e.group);
    EXPECT_EQ(group.sets.size(), e.sets) << name;
    // Checked with ASSERT since the next lines dereference the default set.
    ASSERT_TRUE(group.default_set.has_value()) << name;
    EXPECT_EQ(group.default_set->identifier, "default");
    EXPECT_EQ(group.default_set->description, "");
    EXPECT_TRUE(group.bundles.empty()) << name;
    EXPECT_FALSE(group.global_scope_schema.has_value()) << name;
    total += group.sets.size();
  }
  // Sums the stored sizes as a cross-check on the rows above: 6 + 12 + 0 + 30 and so on comes to
  // 417. Changing a row means changing this number too.
  EXPECT_EQ(total, 417u);
}

TEST(PermissionCatalogue, LooksNamesUpExactly) {
  EXPECT_NE(catalogue().find_group("core:app"), nullptr);
  // Each name is one slip away from a real group: a dropped prefix, a changed case, an empty tail
  // or an underscore for a dash. A lookup that normalised its input would find some of them.
  for (const char* missing : {"app", "Core:app", "core:App", "core:", "clipboard_manager"}) {
    EXPECT_EQ(catalogue().find_group(missing), nullptr) << missing;
  }
  EXPECT_NE(catalogue().find_set("core:tray", "allow-set-icon"), nullptr);
  for (const char* missing : {"allow-set_icon", "Allow-set-icon", "allow-seticon", "set-icon"}) {
    EXPECT_EQ(catalogue().find_set("core:tray", missing), nullptr) << missing;
  }
  // An unknown group gives null from both lookups, even when the set name exists in another group.
  EXPECT_EQ(catalogue().find_set("tray", "allow-set-icon"), nullptr);
  EXPECT_EQ(catalogue().find_default_set("app"), nullptr);
}

TEST(PermissionCatalogue, CoreGroupIsOnlyADefaultSetOfDefaultSets) {
  EXPECT_EQ(catalogue().find_set("core", "allow-version"), nullptr);
  // The default set is held apart from the named sets, so find_set does not see it under
  // "default"; find_default_set is the way to reach it.
  EXPECT_EQ(catalogue().find_set("core", "default"), nullptr);
  const auto* defaults = catalogue().find_default_set("core");
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->members,
            strings({"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}));
  // Each qualified member names a group (the part before the last ":") with a default set.
  for (const std::string& member : defaults->members) {
    // The last colon is the right one because group names can hold a colon themselves.
    // "core:path:default" splits at index 9 into "core:path" and "default"; the first colon would
    // give "core", a different group.
    const std::size_t split = member.rfind(':');
    EXPECT_EQ(member.substr(split + 1), "default");
    EXPECT_NE(catalogue().find_default_set(member.substr(0, split)), nullptr) << member;
  }
}

TEST(PermissionCatalogue, DefaultSetsKeepTheirGivenOrder) {
  struct DefaultCase {
    const char* group;
    std::vector<std::string> members;
  };
  // Vectors compare in order, so sorting the members would fail: core:event lists allow-listen
  // before allow-emit.
  const DefaultCase cases[] = {
      {"core:event", strings({"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"})},
      {"autostart", strings({"allow-enable", "allow-disable", "allow-is-enabled"})},
      {"dialog", strings({"allow-message", "allow-save", "allow-open"})},
      {"opener", strings({"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"})},
      {"core:webview", strings({"allow-get-all-webviews", "allow-webview-position",
                                "allow-webview-size", "allow-internal-toggle-devtools"})},
      {"deep-link", strings({"allow-get-current"})},
      {"clipboard-manager", {}},
      {"global-shortcut", {}},
  };
  // The last two groups have a default set with no members. That is not the same as having none,
  // for which the lookup would return null.
  for (const DefaultCase& c : cases) {
    const auto* defaults = catalogue().find_default_set(c.group);
    ASSERT_NE(defaults, nullptr) << c.group;
    EXPECT_EQ(defaults->members, c.members) << c.group;
  }
  EXPECT_EQ(catalogue().find_default_set("core:window")->members.size(), 28u);
  EXPECT_EQ(catalogue().find_default_set("notification")->members.front(),
            "allow-is-permission-granted");
}

TEST(PermissionCatalogue, EveryDefaultMemberIsAnAllowSetOfItsGroup) {
  for (const auto& [name, group] : catalogue().groups) {
    // The members of core are qualified names of other groups' default sets, so neither check
    // below could hold for them.
    if (name == "core") continue;
    for (const std::string& member : group.default_set->members) {
      EXPECT_TRUE(member.starts_with("allow-")) << name << " " << member;
      EXPECT_NE(group.find_set(member), nullptr) << name << " " << member;
    }
  }
}

// The single-command rule's set name: the prefix, then the command with "-" for "_".
std::string rule_set_name(std::string_view prefix, std::string command) {
  // The command is a by-value copy, so the replacement leaves the catalogue's string alone.
  // "set_icon" with "allow-" gives "allow-set-icon".
  std::ranges::replace(command, '_', '-');
  return std::string(prefix) + command;
}

// Sets that the single-command rule does not produce.
bool is_listed_exception(const std::string& group, const std::string& set) {
  // The ask and confirm sets act on the command "message", from which the rule would derive
  // "allow-message" or "deny-message". The opener set holds no command to derive a name from.
  if (group == "dialog") {
    return set == "allow-ask" || set == "allow-confirm" || set == "deny-ask" ||
           set == "deny-confirm";
  }
  return group == "opener" && set == "allow-default-urls";
}

TEST(PermissionCatalogue, RuleSetsAllowOrDenyExactlyTheirOwnCommand) {
  for (const auto& [group_name, group] : catalogue().groups) {
    // Starts afresh in each group, since the order of allow and deny sets is a rule within one
    // group.
    bool seen_deny = false;
    for (const auto& [set_name, set] : group.sets) {
      EXPECT_EQ(set.identifier, set_name);
      EXPECT_FALSE(set.description.has_value());
      EXPECT_FALSE(set.scope_deny.has_value());
      EXPECT_FALSE(set.target_platforms.has_value());
      EXPECT_FALSE(set.version.has_value());
      // In stored order every "allow-" set comes before every "deny-" set.
      if (set_name.starts_with("deny-")) seen_deny = true;
      // After the first deny set, a name without that prefix fails. In the order allow-a, deny-a,
      // allow-b, the third name would be reported.
      EXPECT_TRUE(set_name.starts_with("deny-") || !seen_deny) << group_name << " " << set_name;
      // The exceptions skip only what follows; the checks above on identifier, metadata and order
      // hold for them as well.
      if (is_listed_exception(group_name, set_name)) continue;

      EXPECT_FALSE(set.scope_allow.has_value()) << group_name << " " << set_name;
      const bool allow = set_name.starts_with("allow-");
      // Choosing the two lists by prefix lets the same checks serve both kinds: own is the list
      // the set should fill, other the one it must leave empty.
      const auto& own = allow ? set.allowed_commands : set.denied_commands;
      const auto& other = allow ? set.denied_commands : set.allowed_commands;
      // Stops the test if the list is empty, because own[0] is read below.
      ASSERT_EQ(own.size(), 1u) << group_name << " " << set_name;
      EXPECT_TRUE(other.empty()) << group_name << " " << set_name;
      // Goes from command to name because the reverse is ambiguous: a dash in a set name may stand
      // for an underscore or for a dash.
      EXPECT_EQ(rule_set_name(allow ? "allow-" : "deny-", own[0]), set_name);
      // Every command has both of its sets.
      EXPECT_NE(group.find_set(rule_set_name(allow ? "deny-" : "allow-", own[0])), nullptr)
          << group_name << " " << set_name;
    }
  }
}

TEST(PermissionCatalogue, SameSetNameInTwoGroupsNamesTwoSets) {
  const CommandSet* tray = catalogue().find_set("core:tray", "allow-set-icon");
  const CommandSet* menu = catalogue().find_set("core:menu", "allow-set-icon");
  ASSERT_NE(tray, nullptr);
  ASSERT_NE(menu, nullptr);
  // Compares addresses, not contents: both sets allow a command called "set_icon", yet they are
  // separate objects, so a set is identified by group and name together.
  EXPECT_NE(tray, menu);
  EXPECT_EQ(tray->allowed_commands, strings({"set_icon"}));
  EXPECT_EQ(menu->allowed_commands, strings({"set_icon"}));
  EXPECT_NE(catalogue().find_set("core:image", "allow-new"),
            catalogue().find_set("core:menu", "allow-new"));
  EXPECT_EQ(catalogue().find_set("core:image", "allow-new")->allowed_commands, strings({"new"}));

  // The template variants are separate sets, stored right after "allow-set-icon".
  const auto& sets = catalogue().find_group("core:tray")->sets;
  auto it = sets.find("allow-set-icon");
  ASSERT_NE(it, sets.end());
  // The increment comes before the read, so after these two checks the iterator stands on the last
  // variant, whose commands the final line inspects. The two names first differ at "a" against
  // "w", which fixes their order.
  EXPECT_EQ((++it)->first, "allow-set-icon-as-template");
  EXPECT_EQ((++it)->first, "allow-set-icon-with-as-template");
  EXPECT_EQ(it->second.allowed_commands, strings({"set_icon_with_as_template"}));
}

TEST(PermissionCatalogue, DialogAliasesStandForMessage) {
  const auto& sets = catalogue().find_group("dialog")->sets;
  EXPECT_EQ(sets.begin()->first, "allow-ask");
  EXPECT_EQ(std::next(sets.begin())->first, "allow-confirm");
  for (const char* name : {"allow-ask", "allow-confirm"}) {
    // at() throws for an absent name, so a missing alias fails the test instead of being added as
    // an empty set.
    EXPECT_EQ(sets.at(name).allowed_commands, strings({"message"}));
    EXPECT_TRUE(sets.at(name).denied_commands.empty());
  }
  for (const char* name : {"deny-ask", "deny-confirm"}) {
    EXPECT_EQ(sets.at(name).denied_commands, strings({"message"}));
    EXPECT_TRUE(sets.at(name).allowed_commands.empty());
  }
}

TEST(PermissionCatalogue, OpenerDefaultUrlsIsAScopeOnlySet) {
  const auto& sets = catalogue().find_group("opener")->sets;
  // Relies on the stored order: "allow-default-urls" comes first in the group, and the identifier
  // check confirms it.
  const CommandSet& urls = sets.begin()->second;
  EXPECT_EQ(urls.identifier, "allow-default-urls");
  EXPECT_TRUE(urls.allowed_commands.empty());
  EXPECT_TRUE(urls.denied_commands.empty());
  EXPECT_FALSE(urls.scope_deny.has_value());
  ASSERT_TRUE(urls.scope_allow.has_value());
  // Each inner pair becomes a JSON object with the single member "url". The vectors are compared
  // in order, so the four patterns must also keep their sequence.
  const std::vector<nlohmann::json> expected = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  EXPECT_EQ(*urls.scope_allow, expected);
  // With no deny counterpart, this set is what makes opener's count odd.
  EXPECT_FALSE(sets.contains("deny-default-urls"));
}

TEST(PermissionCatalogue, ProgramCommandsStandInNoGroup) {
  for (const auto& [group_name, group] : catalogue().groups) {
    for (const auto& [set_name, set] : group.sets) {
      // Looping over pointers covers both lists without copying them; a program command must
      // appear neither as allowed nor as denied.
      for (const auto* list : {&set.allowed_commands, &set.denied_commands}) {
        for (const std::string& command : *list) {
          EXPECT_TRUE(command != "set_export_progress" && command != "clear_export_progress" &&
                      command != "prevent_sleep" && command != "allow_sleep")
              << group_name << " " << set_name;
        }
      }
    }
  }
}

TEST(PermissionCatalogue, UngrantedCommandsStillHaveBothSets) {
  // The default set of core:webview, checked above, names neither of these commands, so being in
  // the catalogue does not make a set a default.
  for (const char* set : {"allow-set-webview-zoom", "deny-set-webview-zoom", "allow-create-webview",
                          "deny-create-webview"}) {
    EXPECT_NE(catalogue().find_set("core:webview", set), nullptr) << set;
  }
  EXPECT_NE(catalogue().find_set("core:app", "allow-app-hide"), nullptr);
  EXPECT_NE(catalogue().find_set("core:app", "deny-app-hide"), nullptr);
}

TEST(PermissionCatalogue, GroupHelperAppliesTheSingleCommandRule) {
  const std::string_view commands[] = {"set_icon_with_as_template", "a"};
  const std::string_view defaults[] = {"allow-a"};
  shell::CommandSet extra;
  extra.identifier = "allow-a";  // replaces the rule's set of the same name
  // Differs from the rule's own command "a", so the result shows which of the two sets was kept.
  extra.allowed_commands = {"b"};
  std::vector<shell::CommandSet> extras;
  extras.push_back(extra);
  const shell::GroupManifest group = shell::make_group_manifest(commands, defaults, extras);
  // Two commands give two sets each, so four. The extra shares a name with one of them and takes
  // its place; a count of five would mean it was added beside it.
  ASSERT_EQ(group.sets.size(), 4u);
  EXPECT_EQ(group.find_set("allow-set-icon-with-as-template")->allowed_commands,
            strings({"set_icon_with_as_template"}));
  EXPECT_EQ(group.find_set("deny-set-icon-with-as-template")->denied_commands,
            strings({"set_icon_with_as_template"}));
  EXPECT_EQ(group.find_set("allow-a")->allowed_commands, strings({"b"}));
  EXPECT_EQ(group.default_set->members, strings({"allow-a"}));
}

}  // namespace
}  // namespace zentrope_desktop_lib::config
