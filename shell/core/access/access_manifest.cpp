/*
 * Selects the grants that apply to one call. Denials are consulted first and end the search;
 * otherwise the command's grants are filtered by origin and then by window or web-view label.
 */
#include "shell/core/access/access_manifest.hpp"

#include <algorithm>
#include <optional>

namespace shell {

std::vector<CommandGrant> AccessManifest::find_grants(std::string_view command,
                                                      std::string_view window_label,
                                                      std::string_view webview_label,
                                                      const CallOrigin& origin) const {
  // The caller's address is parsed once here, not once per grant.
  std::optional<Result<ParsedUrl>> parsed;
  const ParsedUrl* remote_url = nullptr;
  if (origin.kind == CallOrigin::Kind::Remote) {
    parsed.emplace(parse_url(origin.url));
    // An address that fails to parse leaves the pointer null, so no Remote entry matches it,
    // whether granted or denied.
    if (parsed->ok()) remote_url = &parsed->value();
  }
  const auto origin_matches = [&](const CommandGrant& grant) {
    return grant.origin.matches(origin.kind, remote_url);
  };

  if (const auto denied = denied_commands.find(command); denied != denied_commands.end()) {
    // Only the origin is compared, not the labels, so a matching denial refuses the command in
    // every window.
    if (std::any_of(denied->second.begin(), denied->second.end(), origin_matches)) return {};
  }
  const auto granted = granted_commands.find(command);
  if (granted == granted_commands.end()) return {};

  std::vector<CommandGrant> kept;
  for (const CommandGrant& grant : granted->second) {
    if (origin_matches(grant) && grant.holds_in(window_label, webview_label)) kept.push_back(grant);
  }
  return kept;
}

}  // namespace shell
