// The named permission sets of the shell's command groups: which commands each set allows or
// denies and which sets make up each group's default set. Pure data; page calls never read it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

enum class TargetPlatform { Linux, MacOS, Windows, Android, IOS };

struct CommandSet {
  std::string identifier;  // equal to the set's key in its group
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<nlohmann::json>> scope_allow;
  std::optional<std::vector<nlohmann::json>> scope_deny;
  std::optional<std::vector<TargetPlatform>> target_platforms;
  std::optional<std::uint64_t> version;  // positive when present
};

// Sets gathered under one name. A bare member names a set of the same group; "group:set" (split
// at the last ":") names a set of another group. Members keep the order they were given in.
struct SetBundle {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

// Maps keyed by name, in byte order of the names.
using CommandSetMap = std::map<std::string, CommandSet, std::less<>>;
using SetBundleMap = std::map<std::string, SetBundle, std::less<>>;

struct GroupManifest {
  std::optional<SetBundle> default_set;
  CommandSetMap sets;
  SetBundleMap bundles;
  std::optional<nlohmann::json> global_scope_schema;

  // Exact, byte-for-byte lookup; null when absent.
  const CommandSet* find_set(std::string_view name) const;
};

struct PermissionCatalogue {
  std::map<std::string, GroupManifest, std::less<>> groups;

  // Exact, byte-for-byte lookups ("core:app", not "app"); null when absent.
  const GroupManifest* find_group(std::string_view group) const;
  const CommandSet* find_set(std::string_view group, std::string_view set) const;
  const SetBundle* find_default_set(std::string_view group) const;
};

// "allow-" / "deny-" followed by the command with every "_" turned into "-".
std::string allow_set_name(std::string_view command);
std::string deny_set_name(std::string_view command);

// A group whose sets follow the single-command rule: "allow-X" allowing only X and "deny-X"
// denying only X for each command, plus `extra_sets` (which replace rule sets of the same name).
// The default set is named "default", has an empty description and lists `default_members` in
// the order given.
GroupManifest make_group_manifest(std::span<const std::string_view> commands,
                                  std::span<const std::string_view> default_members,
                                  std::vector<CommandSet> extra_sets = {});

}  // namespace shell
