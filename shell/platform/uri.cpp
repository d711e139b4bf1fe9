/*
 * Checks the text against the URI character set, lets GLib parse it, and returns the scheme with
 * GLib's serialisation of the result.
 */
#include "shell/platform/uri.hpp"

#include <glib.h>

#include <algorithm>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

// Unreserved, reserved and "%": every character a URI may hold as written.
bool uri_char(char c) {
  if (g_ascii_isalnum(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

}  // namespace

Result<ParsedUri> parse_uri(std::string_view text) {
  if (!std::ranges::all_of(text, uri_char)) {
    return make_error("the URL holds a character that a URL cannot hold unescaped");
  }
  // GLib needs a NUL-terminated string, which a string_view does not promise; the check above has
  // already refused any NUL inside.
  std::string owned(text);
  GErrorSlot error;
  GUriPtr uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, error.out()));
  if (!uri) return make_error(error.message());
  GCharPtr serialized(g_uri_to_string(uri.get()));
  return ParsedUri{g_uri_get_scheme(uri.get()), serialized.get()};
}

}  // namespace shell
