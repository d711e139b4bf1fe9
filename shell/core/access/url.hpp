// The parts of an absolute URL that access decisions look at, parsed the way a browser engine
// reads them, so that a check sees the same scheme, host and port that the engine acts on.
#pragma once

#include <string>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

struct ParsedUrl {
  std::string scheme;    // lower case, without the ":"
  std::string host;      // lower case; empty for a URL without an authority
  std::string port;      // decimal without leading zeros; empty for none or the scheme's default
  std::string path;      // dot segments removed; "/" for an empty path of a special scheme
  std::string query;     // without the "?"
  std::string fragment;  // without the "#"
};

// True for the schemes whose URLs always have a host and a hierarchical path.
bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme ("443" for https), or empty.
std::string_view default_port(std::string_view scheme);

// Parses an absolute URL. Userinfo is split off at the last "@" of the authority and dropped; for
// special schemes "\" ends the authority like "/" does. Hosts that would need IDNA or hold
// forbidden characters are refused rather than guessed at.
Result<ParsedUrl> parse_url(std::string_view text);

}  // namespace shell
