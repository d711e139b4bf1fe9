#include "shell/platform/uri.hpp"

#include <glib.h>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

Result<ParsedUri> parse_uri(std::string_view text) {
  std::string owned(text);
  GErrorSlot error;
  GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, error.out());
  if (uri == nullptr) return make_error(error.message());
  GCharPtr serialized(g_uri_to_string(uri));
  ParsedUri parsed{g_uri_get_scheme(uri), serialized.get()};
  g_uri_unref(uri);
  return parsed;
}

}  // namespace shell
