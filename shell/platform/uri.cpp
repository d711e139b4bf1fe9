#include "shell/platform/uri.hpp"

#include <glib.h>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

Result<ParsedUri> parse_uri(std::string_view text) {
  std::string owned(text);
  GErrorSlot error;
  GUriPtr uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, error.out()));
  if (!uri) return make_error(error.message());
  GCharPtr serialized(g_uri_to_string(uri.get()));
  return ParsedUri{g_uri_get_scheme(uri.get()), serialized.get()};
}

}  // namespace shell
