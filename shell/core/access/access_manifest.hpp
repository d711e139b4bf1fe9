// PLACEHOLDER: replaced by the access-manifest work. Keeps the names other code relies on.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct CallOrigin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // the calling page's address (Remote only)
  static CallOrigin local() { return {}; }
  static CallOrigin remote(std::string url) { return {Kind::Remote, std::move(url)}; }
};

struct CommandGrant {};

class AccessManifest {};

}  // namespace shell
