// Who is calling: a page that the shell serves itself, or a page on a remote address. The bridge
// decides this from what the engine reports about the calling frame, never from page script.
#pragma once

#include <string>
#include <utility>

namespace shell {

struct CallOrigin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // the calling page's address (Remote only)

  static CallOrigin local() { return {}; }
  static CallOrigin remote(std::string url) { return {Kind::Remote, std::move(url)}; }
};

}  // namespace shell
