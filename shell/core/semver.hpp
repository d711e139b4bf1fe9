// Semantic versions (major.minor.patch[-pre][+build]), as the product version is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
  std::string to_string() const;
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace shell
