/*
 * Decides whether a page call proceeds, and with which grants, by combining the command's name,
 * the caller's origin and the manifest's lookup.
 */
#include "shell/core/access/command_check.hpp"

#include <utility>

namespace shell {

std::string command_not_allowed_message(std::string_view name) {
  std::string message = "Command ";
  message.append(name);
  message.append(" not allowed by ACL");
  return message;
}

CommandCheck check_command(const AccessManifest& manifest, std::string_view name,
                           std::string_view window_label, std::string_view webview_label,
                           const CallOrigin& origin) {
  // A program command from a Local page skips the check unless the manifest lists program
  // commands; the same command from a Remote page is checked regardless.
  const bool checked = is_shell_command(name) || manifest.lists_program_commands ||
                       origin.kind == CallOrigin::Kind::Remote;
  if (!checked || name == kChannelFetchCommand) {
    return {CommandCheck::Outcome::ProceedUnchecked, {}, {}};
  }
  auto grants = manifest.find_grants(name, window_label, webview_label, origin);
  if (grants.empty())
    return {CommandCheck::Outcome::Refused, {}, command_not_allowed_message(name)};
  return {CommandCheck::Outcome::ProceedWithGrants, std::move(grants), {}};
}

}  // namespace shell
