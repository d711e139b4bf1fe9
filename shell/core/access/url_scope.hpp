// URL scopes: the "url" values of a command's scope entries, such as "https://*" or "mailto:*",
// judged against a parsed URL. A value is a scheme, ":" and a pattern for the rest of the URL in
// which "*" stands for any run of characters. The rest is matched against the parsed URL written
// out again ("//" host, port, path, "?" query, "#" fragment), never against the text the caller
// gave, so two spellings that a browser engine reads as the same URL are judged the same.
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
    std::string scheme;               // lower case
    std::vector<std::string> pieces;  // literal runs of the rest, split at "*"
    bool matches(const ParsedUrl& url) const;
  };

 private:
  std::vector<Value> allow_;
  std::vector<Value> deny_;
};

// The part of a parsed URL after "<scheme>:", written out as the engine would.
std::string url_after_scheme(const ParsedUrl& url);

}  // namespace shell
