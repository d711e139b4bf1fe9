// URLs parsed with GLib's RFC 3986 parser. Only text written as the RFC allows is taken: a text
// that holds any other character (a blank, a control character such as NUL, a quote, a byte
// outside ASCII or one that is not UTF-8 at all) or a malformed "%" escape is refused, where
// GLib alone would escape it or stop reading at a NUL; so a serialisation never holds more than
// the text did. Where GLib's serialisation differs from the WHATWG URL standard's, it is on
// points deep links do not rely on: the scheme is lower-cased in both; the host of a non-special
// scheme keeps its case in both; escapes of unreserved characters are decoded and the hex digits
// of the others upper-cased; dot segments are removed.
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
