// The bridge's access check, made on every page call before the call is routed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/access/access_manifest.hpp"

namespace shell {

// Shell commands are addressed as "plugin:" + group + "|" + command; any other name is one of
// the program's own commands.
inline constexpr std::string_view kShellCommandPrefix = "plugin:";

// The bridge's internal command that hands a page the data queued on a response channel. It
// carries results of calls that were already checked, so it is exempt from the check.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__bridge|fetch_channel_data";

inline bool is_shell_command(std::string_view name) {
  return name.starts_with(kShellCommandPrefix);
}

// The answer a page receives for a refused call, naming the command exactly as it was sent.
std::string command_not_allowed_message(std::string_view name);

struct CommandCheck {
  enum class Outcome {
    ProceedUnchecked,   // no check applies (a program command from a Local page, channel fetch)
    ProceedWithGrants,  // `grants` holds what let the call through
    Refused,            // `error` is the answer; the call goes no further
  };
  Outcome outcome = Outcome::Refused;
  std::vector<CommandGrant> grants;
  std::string error;
};

CommandCheck check_command(const AccessManifest& manifest, std::string_view name,
                           std::string_view window_label, std::string_view webview_label,
                           const CallOrigin& origin);

}  // namespace shell
