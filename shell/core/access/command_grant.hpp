// One grant of one command: which callers it is for and in which windows and web views.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/access/call_origin.hpp"
#include "shell/core/access/glob.hpp"
#include "shell/core/access/url.hpp"
#include "shell/core/access/url_pattern.hpp"
#include "shell/core/result.hpp"

namespace shell {

class OriginScope {
 public:
  enum class Kind { Local, Remote };

  OriginScope() = default;  // Local
  static OriginScope local() { return {}; }
  // Compiles the pattern once; every copy of the scope shares the compiled form.
  static Result<OriginScope> remote(std::string_view pattern_text);

  Kind kind() const { return kind_; }
  // The pattern's text as written; empty for Local.
  const std::string& pattern_text() const;
  // Null for Local.
  const UrlPattern* pattern() const { return pattern_.get(); }

  // `remote_url` is the caller's address parsed once per check; null for a Local caller and for
  // an address that does not parse, which no Remote scope matches.
  bool matches(CallOrigin::Kind caller, const ParsedUrl* remote_url) const;
  bool matches(const CallOrigin& caller) const;

 private:
  Kind kind_ = Kind::Local;
  std::shared_ptr<const UrlPattern> pattern_;
};

struct CommandGrant {
  OriginScope origin;
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  std::optional<std::uint64_t> scope_id;  // into AccessManifest::command_scopes

  // The label test of a grant whose origin already matched: a web-view pattern, or failing
  // that a window pattern, matches.
  bool holds_in(std::string_view window_label, std::string_view webview_label) const;
};

}  // namespace shell
