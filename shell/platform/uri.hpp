// URLs parsed with GLib's RFC 3986 parser. Where its serialisation differs from the WHATWG URL
// standard's, it is on points deep links do not rely on: the scheme is lower-cased in both; the
// host of a non-special scheme keeps its case in both; GLib refuses a malformed %-escape that
// WHATWG would keep, and percent-encodes characters outside the RFC's sets (a blank becomes
// "%20", as WHATWG does for paths).
#pragma once

#include <string>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

struct ParsedUri {
  std::string scheme;
  std::string serialized;
};

// An absolute URL, or an error.
Result<ParsedUri> parse_uri(std::string_view text);

}  // namespace shell
