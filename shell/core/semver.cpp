/*
 * Turns version text into its parts and back. parse_semver cuts from the right, first the build
 * and then the pre-release, and reads the three numbers from what is left; to_string joins the
 * parts in the same form. A failure at any step returns an error and no partial version.
 */
#include "shell/core/semver.hpp"

#include <charconv>

namespace shell {
namespace {

bool is_identifier_list(std::string_view s) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    // A count of npos takes the rest of the text. Empty parts fail, so "a..b" and "a." are both
    // refused.
    std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

Result<std::uint64_t> parse_number(std::string_view s) {
  // A lone 0 is a number, but 01 is refused.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) {
    return make_error("invalid version number \"" + std::string(s) + "\"");
  }
  std::uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that is not a digit, so "1x" leaves ptr short of the
  // end; a value beyond 64 bits sets ec.
  if (ec != std::errc() || ptr != s.data() + s.size()) {
    return make_error("invalid version number \"" + std::string(s) + "\"");
  }
  return v;
}

}  // namespace

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::string_view rest = text;
  // The build goes first because it may hold a dash: 1.0.0+a-b has the build a-b and no
  // pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    if (!is_identifier_list(v.build))
      return make_error("invalid build metadata in " + std::string(text));
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(rest.substr(dash + 1));
    if (!is_identifier_list(v.pre))
      return make_error("invalid pre-release in " + std::string(text));
    rest = rest.substr(0, dash);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = rest.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) {
      return make_error("version \"" + std::string(text) + "\" is not major.minor.patch");
    }
    auto n = parse_number(rest.substr(0, dot));
    if (!n) return n.error();
    *fields[i] = n.value();
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return v;
}

}  // namespace shell
