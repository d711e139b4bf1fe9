// URL scopes: the "url" values of a command's scope entries, such as "https://*" or "mailto:*",
// judged against a parsed URL, component by component, never against the text the caller gave.
// A value is a scheme, ":" and a pattern in which "*" stands for any run of characters. After
// "//" comes a pattern for the authority (host, and ":" port when not the default), matched
// against the URL's authority alone, then optionally one for the rest (path, "?" query,
// "#" fragment), absent meaning any; without "//" the pattern is matched against the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/access/url.hpp"
#include "shell/core/result.hpp"

namespace shell {

class UrlScope {
 public:
  // Reads the "url" member of each entry; entries without one take no part. A value that is not
  // "<scheme>:<pattern>" fails.
  static Result<UrlScope> from_entries(const std::vector<nlohmann::json>& allow,
                                       const std::vector<nlohmann::json>& deny);

  // True when an allow value matches and no deny value does.
  bool allows(const ParsedUrl& url) const;

  struct Value {
    std::string scheme;  // lower case
    bool has_authority = false;
    std::vector<std::string> authority;  // literal runs split at "*"
    std::vector<std::string> rest;       // literal runs split at "*"; {"", ""} for any
    bool matches(const ParsedUrl& url) const;
  };

 private:
  std::vector<Value> allow_;
  std::vector<Value> deny_;
};

}  // namespace shell
