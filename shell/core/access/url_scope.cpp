/*
 * Decides whether a URL is inside a scope made of allow and deny lists. from_entries compiles the
 * "url" strings of the JSON entries into Values: a literal scheme, an optional authority and the
 * rest, the last two split at "*". allows then has each Value rebuild host with port, and path
 * with query and fragment, as text to compare with those pieces. Values have no escapes, and a
 * wildcard in the rest runs across "/", "?" and "#".
 */
#include "shell/core/access/url_scope.hpp"

#include <algorithm>

namespace shell {

namespace {

bool glob_matches(const std::vector<std::string>& pieces, std::string_view value) {
  if (pieces.size() == 1) return value == pieces.front();
  const std::string& first = pieces.front();
  const std::string& last = pieces.back();
  if (value.size() < first.size() + last.size()) return false;
  if (value.substr(0, first.size()) != first) return false;
  if (value.substr(value.size() - last.size()) != last) return false;
  std::string_view middle = value.substr(first.size(), value.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t at = middle.find(pieces[i]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + pieces[i].size());
  }
  return true;
}

std::vector<std::string> split_at_wildcards(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '*') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

Result<UrlScope::Value> compile_value(const std::string& text) {
  const std::size_t colon = text.find(':');
  auto fail = [&] {
    return make_error("invalid URL scope value \"" + text + "\": expected <scheme>:<pattern>");
  };
  if (colon == std::string::npos || colon == 0) return fail();
  UrlScope::Value value;
  for (char c : text.substr(0, colon)) {
    const bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!scheme_char) return fail();
    value.scheme.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  std::string_view rest = std::string_view(text).substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?#");
    std::string authority(rest.substr(0, end));
    // Host names are matched in lower case, as the parser gives them.
    std::transform(authority.begin(), authority.end(), authority.begin(), [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (authority.empty()) return fail();
    value.has_authority = true;
    value.authority = split_at_wildcards(authority);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    value.rest = rest.empty() ? std::vector<std::string>{"", ""} : split_at_wildcards(rest);
  } else {
    // Without an authority an empty rest stays literal: "mailto:" matches only an empty rest,
    // "mailto:*" any.
    value.rest = split_at_wildcards(rest);
  }
  return value;
}

Result<std::vector<UrlScope::Value>> compile_values(const std::vector<nlohmann::json>& entries) {
  std::vector<UrlScope::Value> values;
  for (const nlohmann::json& entry : entries) {
    // Entries without a "url" string are passed over without an error, but a string that does not
    // compile fails the whole list.
    if (!entry.is_object()) continue;
    auto url = entry.find("url");
    if (url == entry.end() || !url->is_string()) continue;
    auto value = compile_value(url->get<std::string>());
    if (!value) return value.error();
    values.push_back(std::move(value).value());
  }
  return values;
}

}  // namespace

bool UrlScope::Value::matches(const ParsedUrl& url) const {
  if (url.scheme != scheme) return false;
  // Special schemes always have an authority; other schemes have one when a host was given.
  const bool url_has_authority = is_special_scheme(url.scheme) || !url.host.empty();
  if (url_has_authority != has_authority) return false;
  if (has_authority) {
    std::string host_port = url.host;
    if (!url.port.empty()) host_port += ":" + url.port;
    if (!glob_matches(authority, host_port)) return false;
  }
  std::string tail = url.path;
  // An empty query or fragment adds nothing, so "/docs?" is compared as "/docs".
  if (!url.query.empty()) tail += "?" + url.query;
  if (!url.fragment.empty()) tail += "#" + url.fragment;
  return glob_matches(rest, tail);
}

Result<UrlScope> UrlScope::from_entries(const std::vector<nlohmann::json>& allow,
                                        const std::vector<nlohmann::json>& deny) {
  // Both lists must compile before a scope exists, so a deny value that fails to compile stops the
  // whole scope instead of being left out.
  auto allowed = compile_values(allow);
  if (!allowed) return allowed.error();
  auto denied = compile_values(deny);
  if (!denied) return denied.error();
  UrlScope scope;
  scope.allow_ = std::move(allowed).value();
  scope.deny_ = std::move(denied).value();
  return scope;
}

bool UrlScope::allows(const ParsedUrl& url) const {
  auto match = [&](const Value& v) { return v.matches(url); };
  // A deny match outweighs an allow match, and an empty allow list lets nothing through because
  // any_of on an empty range is false.
  return std::any_of(allow_.begin(), allow_.end(), match) &&
         std::none_of(deny_.begin(), deny_.end(), match);
}

}  // namespace shell
