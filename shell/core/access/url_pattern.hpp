// Origin patterns: the subset of URL patterns that names a scheme, a host (with "*" wildcards),
// an optional port and optionally a path, query and fragment. Compiled once, then matched against
// parsed URLs component by component, never by comparing URL strings by prefix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/access/url.hpp"
#include "shell/core/result.hpp"

namespace shell {

// One component's pattern: literal text with "*" standing for any run of characters.
class ComponentPattern {
 public:
  ComponentPattern() = default;
  // `pieces` are the literal runs between wildcards; one piece means no wildcard at all.
  explicit ComponentPattern(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  static ComponentPattern any() { return ComponentPattern({"", ""}); }

  bool matches(std::string_view value) const;
  bool is_literal() const { return pieces_.size() == 1; }

 private:
  std::vector<std::string> pieces_{""};
};

class UrlPattern {
 public:
  // Reads a pattern such as "https://zentrope.app", "https://*.example.com:8443" or
  // "https://example.com/docs/*". A path that is absent, empty or "/" and a query or fragment
  // that is absent or empty match anything; an absent port means the scheme's default port.
  // Regular-expression groups, named groups, modifiers and userinfo are refused.
  static Result<UrlPattern> compile(std::string_view text);

  bool matches(const ParsedUrl& url) const;
  // False when `url` does not parse.
  bool matches(std::string_view url) const;

  const std::string& source() const { return source_; }

 private:
  std::string source_;
  ComponentPattern scheme_, host_, port_, path_, query_, fragment_;
};

}  // namespace shell
