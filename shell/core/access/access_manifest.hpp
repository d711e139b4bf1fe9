// The access manifest: which shell commands the pages may call, from which origins and in which
// windows. Built once from compiled-in values, read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/access/call_origin.hpp"
#include "shell/core/access/command_grant.hpp"
#include "shell/core/access/permission_catalogue.hpp"

namespace shell {

// Values that the command owning the scope interprets.
struct ScopeEntry {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// Command key ("plugin:menu|append") to its grants, in byte order of the keys.
using CommandGrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct AccessManifest {
  PermissionCatalogue catalogue;  // the check never reads it
  CommandGrantMap granted_commands;
  CommandGrantMap denied_commands;  // refused to the origins of their entries, whatever is granted
  std::map<std::uint64_t, ScopeEntry> command_scopes;
  std::map<std::string, ScopeEntry, std::less<>> group_scopes;
  bool lists_program_commands = false;  // true: the program's own commands are checked too

  // The grants that hold for this call, copied in manifest order; empty means no access.
  // `command` is compared byte for byte with the keys.
  std::vector<CommandGrant> find_grants(std::string_view command, std::string_view window_label,
                                        std::string_view webview_label,
                                        const CallOrigin& origin) const;
};

}  // namespace shell
