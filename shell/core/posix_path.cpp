/*
 * Splits, joins and normalises paths purely as text. `resolve` is the top of the chain: it puts
 * the base before the parts, joins them, and normalises the result.
 */
#include "shell/core/posix_path.hpp"

#include <vector>

namespace shell::posix_path {

std::string basename(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string dirname(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // The slash stays in `head` so that a root can be told apart: "a//b" gives "a//" and then "a",
  // but "//x" gives "//".
  std::string_view head = path.substr(0, slash + 1);
  std::size_t last = head.find_last_not_of('/');
  if (last == std::string_view::npos) return std::string(head);  // only slashes: keep them all
  return std::string(head.substr(0, last + 1));
}

std::string extension(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory, so "a.b/c" has no extension.
  if (dot == std::string_view::npos || dot < name_start) return {};
  for (std::size_t i = name_start; i < dot; ++i) {
    if (path[i] != '.') return std::string(path.substr(dot));
  }
  return {};
}

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string join(std::span<const std::string> parts) {
  std::string out;
  bool first = true;
  for (const std::string& part : parts) {
    // The first part is taken as it is, even when empty, so "" and "b" join to "b", not "/b". An
    // empty last part adds a slash: "a" and "" give "a/".
    if (first || is_absolute(part)) {
      out = part;
    } else if (out.empty() || out.back() == '/') {
      out += part;
    } else {
      out += '/';
      out += part;
    }
    first = false;
  }
  return out;
}

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  std::size_t leading = 0;
  // "/a" and "///a" keep one slash, "//a" keeps two.
  if (path.front() == '/') leading = path.starts_with("//") && !path.starts_with("///") ? 2 : 1;
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component != "..") {
      kept.push_back(component);
    } else if (!kept.empty() && kept.back() != "..") {
      // ".." cancels only a real name: "a/../../b" drops "a", keeps the second "..", and ends as
      // "../b".
      kept.pop_back();
    } else if (leading == 0) {
      kept.push_back(component);  // a relative path may climb above its start
    }                             // above the root there is nothing: "/.." is "/"
  }
  std::string out(leading, '/');
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i != 0) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

std::string resolve(std::string_view base, std::span<const std::string> parts) {
  std::vector<std::string> all;
  all.reserve(parts.size() + 1);
  // With the base first, `join` has a part even when `parts` is empty. From "/home", "../x" gives
  // "/x", and "/etc" replaces the base.
  all.emplace_back(base);
  all.insert(all.end(), parts.begin(), parts.end());
  return normalize(join(all));
}

}  // namespace shell::posix_path
