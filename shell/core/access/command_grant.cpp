/*
 * Matches a caller against one grant: OriginScope compares the origin, and holds_in compares the
 * labels. Remote patterns are compiled when the scope is created, so a malformed one is reported
 * there and not during a call.
 */
#include "shell/core/access/command_grant.hpp"

#include <algorithm>
#include <utility>

namespace shell {

Result<OriginScope> OriginScope::remote(std::string_view pattern_text) {
  auto pattern = UrlPattern::compile(pattern_text);
  if (!pattern) return pattern.error();
  OriginScope scope;
  scope.kind_ = Kind::Remote;
  scope.pattern_ = std::make_shared<const UrlPattern>(std::move(pattern).value());
  return scope;
}

const std::string& OriginScope::pattern_text() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kNone;
  return pattern_ ? pattern_->source() : kNone;
}

bool OriginScope::matches(CallOrigin::Kind caller, const ParsedUrl* remote_url) const {
  if (kind_ == Kind::Local) return caller == CallOrigin::Kind::Local;
  return caller == CallOrigin::Kind::Remote && remote_url != nullptr && pattern_ &&
         pattern_->matches(*remote_url);
}

// Convenience form that parses the address on each call; code testing many scopes should parse
// once and use the other overload.
bool OriginScope::matches(const CallOrigin& caller) const {
  if (caller.kind == CallOrigin::Kind::Local) return matches(caller.kind, nullptr);
  const auto parsed = parse_url(caller.url);
  return matches(caller.kind, parsed.ok() ? &parsed.value() : nullptr);
}

bool CommandGrant::holds_in(std::string_view window_label, std::string_view webview_label) const {
  const auto matches_label = [](std::string_view label) {
    return [label](const GlobPattern& glob) { return glob.matches(label); };
  };
  // One match in either list is enough. An empty list matches nothing, so a grant with both lists
  // empty holds nowhere.
  return std::any_of(webviews.begin(), webviews.end(), matches_label(webview_label)) ||
         std::any_of(windows.begin(), windows.end(), matches_label(window_label));
}

}  // namespace shell
