/*
 * Builds the command sets of a group and looks them up by name. make_group_manifest derives one
 * allow set and one deny set per command, lays the caller's extra sets over them and fills in the
 * default bundle. The finders go from group to set and hand out pointers into the maps, so a
 * pointer holds only while the catalogue lives and keeps that entry.
 */
#include "shell/core/access/permission_catalogue.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace shell {

namespace {

std::string prefixed_set_name(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name.append(command);
  // Replacement starts after the prefix, so only the command's own characters change: "set_title"
  // with "allow-" becomes "allow-set-title".
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), '_', '-');
  return name;
}

}  // namespace

const CommandSet* GroupManifest::find_set(std::string_view name) const {
  const auto it = sets.find(name);
  return it == sets.end() ? nullptr : &it->second;
}

const GroupManifest* PermissionCatalogue::find_group(std::string_view group) const {
  const auto it = groups.find(group);
  return it == groups.end() ? nullptr : &it->second;
}

const CommandSet* PermissionCatalogue::find_set(std::string_view group,
                                                std::string_view set) const {
  const GroupManifest* manifest = find_group(group);
  return manifest ? manifest->find_set(set) : nullptr;
}

const SetBundle* PermissionCatalogue::find_default_set(std::string_view group) const {
  const GroupManifest* manifest = find_group(group);
  return manifest && manifest->default_set ? &*manifest->default_set : nullptr;
}

std::string allow_set_name(std::string_view command) {
  return prefixed_set_name("allow-", command);
}

std::string deny_set_name(std::string_view command) {
  return prefixed_set_name("deny-", command);
}

GroupManifest make_group_manifest(std::span<const std::string_view> commands,
                                  std::span<const std::string_view> default_members,
                                  std::vector<CommandSet> extra_sets) {
  GroupManifest group;
  for (std::string_view command : commands) {
    CommandSet set;
    set.identifier = allow_set_name(command);
    set.allowed_commands.emplace_back(command);
    group.sets.insert_or_assign(set.identifier, std::move(set));
  }
  for (std::string_view command : commands) {
    CommandSet set;
    set.identifier = deny_set_name(command);
    set.denied_commands.emplace_back(command);
    group.sets.insert_or_assign(set.identifier, std::move(set));
  }
  // Laid over the rule sets last, since insert_or_assign lets the later set win; an extra set
  // takes the whole place of its namesake and is not merged with it.
  for (CommandSet& set : extra_sets) {
    std::string name = set.identifier;
    group.sets.insert_or_assign(std::move(name), std::move(set));
  }
  group.default_set = SetBundle{"default", "", {default_members.begin(), default_members.end()}};
  return group;
}

}  // namespace shell
