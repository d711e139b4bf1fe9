/*
 * Splits the text of an absolute URL into the fields of a ParsedUrl, bringing scheme, port and dot
 * segments to one spelling so that callers can compare plain text. parse_url strips ignored
 * characters, takes the scheme, then the authority if there is one, and last the fragment, query
 * and path from what remains. The scheme comes first because it decides whether "\" counts as a
 * slash, how the host is checked and which port is dropped as the default. A failure in the
 * scheme, host or port ends the parse with an error, and no partly filled ParsedUrl is returned.
 */
#include "shell/core/access/url.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace shell {

namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void lower_in_place(std::string& text) {
  std::transform(text.begin(), text.end(), text.begin(), to_lower_ascii);
}

int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  c = to_lower_ascii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Engines drop leading and trailing C0 controls and spaces, and every tab and newline inside.
// `storage` is filled only when something inside has to go, which addresses rarely need.
std::string_view strip_ignored_characters(std::string_view text, std::string& storage) {
  auto ignorable = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && ignorable(text.front())) text.remove_prefix(1);
  while (!text.empty() && ignorable(text.back())) text.remove_suffix(1);
  auto removed = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  // The common case returns a view of the caller's text and copies nothing; otherwise the result
  // points into `storage`, which must then outlive it.
  if (std::none_of(text.begin(), text.end(), removed)) return text;
  storage.reserve(text.size());
  for (char c : text) {
    if (!removed(c)) storage.push_back(c);
  }
  return storage;
}

bool is_forbidden_domain_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7f) return true;
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Percent-decodes the host once and checks the decoded text, so an escape cannot bring in a
// delimiter: in "ex%61mple.com" the escape gives 6 * 16 + 1 = 97, an "a", and the host becomes
// "example.com", while "a%2Fb" decodes to "a/b" and is refused.
Result<std::string> parse_special_host(std::string_view raw) {
  std::string host;
  host.reserve(raw.size());
  const bool encoded = raw.find('%') != std::string_view::npos;
  if (!encoded) host.assign(raw);
  for (std::size_t i = 0; encoded && i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size()) {
      const int hi = hex_value(raw[i + 1]);
      const int lo = hex_value(raw[i + 2]);
      if (hi >= 0 && lo >= 0) {
        host.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // A "%" without two hex digits after it is kept as it is and then refused by the check below,
    // as is one decoded from "%25".
    host.push_back(raw[i]);
  }
  for (char c : host) {
    // Non-ASCII hosts need IDNA mapping, which this parser does not do; refusing them is safe
    // because such a host can then match no pattern.
    if (static_cast<unsigned char>(c) >= 0x80) return make_error("non-ASCII host");
    if (is_forbidden_domain_character(c)) return make_error("forbidden character in host");
  }
  lower_in_place(host);
  return host;
}

Result<std::string> parse_host(std::string_view raw, bool special) {
  if (raw.empty()) {
    if (special) return make_error("empty host");
    return std::string();
  }
  // A bracketed host is kept with its brackets and in lower case. The size test refuses "[]", and
  // the loop admits hex digits, ":" and "." between the brackets.
  if (raw.front() == '[') {
    if (raw.back() != ']' || raw.size() < 3) return make_error("malformed IPv6 host");
    for (char c : raw.substr(1, raw.size() - 2)) {
      if (hex_value(c) < 0 && c != ':' && c != '.') return make_error("malformed IPv6 host");
    }
    std::string host(raw);
    lower_in_place(host);
    return host;
  }
  if (special) return parse_special_host(raw);
  for (char c : raw) {
    // "%" is let through here because these hosts are not decoded, so an escape stays in the text
    // as written.
    if (c != '%' && is_forbidden_domain_character(c))
      return make_error("forbidden character in host");
  }
  return std::string(raw);
}

Result<std::string> parse_port(std::string_view raw, std::string_view scheme) {
  if (raw.empty()) return std::string();
  if (!std::all_of(raw.begin(), raw.end(), is_ascii_digit)) return make_error("invalid port");
  while (raw.size() > 1 && raw.front() == '0') raw.remove_prefix(1);
  // With leading zeros gone, five digits compare as text just as they do as numbers, so no
  // conversion can overflow: "65536" sorts after "65535" and is refused, and "00443" has become
  // "443".
  if (raw.size() > 5 || (raw.size() == 5 && raw > "65535")) return make_error("port out of range");
  if (raw == default_port(scheme)) return std::string();
  return std::string(raw);
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

bool is_double_dot(std::string_view segment) {
  if (segment.size() < 2) return false;
  std::string lowered(segment);
  lower_in_place(lowered);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Resolves "." and ".." segments the way a browser engine does for hierarchical paths.
std::string normalise_path(std::string_view raw, bool special) {
  std::string path(raw);
  if (special) std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return special ? "/" : "";
  // Only a path with a "." or "%2e" somewhere can hold a dot segment.
  if (path.front() != '/' ||
      std::none_of(path.begin(), path.end(), [](char c) { return c == '.' || c == '%'; })) {
    return path;
  }

  // The segments are views into `path`, which is not changed from here on. ".." removes the
  // segment before it and does nothing at the root: "/a/b/../c" pushes "a" and "b", drops "b",
  // then pushes "c", giving "/a/c".
  std::vector<std::string_view> segments;
  const std::string_view view = path;
  std::size_t start = 1;
  bool trailing_slash = false;
  while (true) {
    const std::size_t end = view.find('/', start);
    const std::string_view segment =
        view.substr(start, end == std::string_view::npos ? end : end - start);
    const bool last = end == std::string_view::npos;
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the very end leaves a directory behind, so "/a/b/.." becomes "/a/" and
      // not "/a".
      trailing_slash = last;
    } else if (is_single_dot(segment)) {
      trailing_slash = last;
    } else {
      segments.push_back(segment);
      trailing_slash = false;
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (std::string_view segment : segments) {
    out.push_back('/');
    out.append(segment);
  }
  // No segment is left for a path such as "/..", which still has to come out as "/".
  if (trailing_slash || out.empty()) out.push_back('/');
  return out;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> kSpecial = {"ftp",   "file", "http",
                                                               "https", "ws",   "wss"};
  return std::find(kSpecial.begin(), kSpecial.end(), scheme) != kSpecial.end();
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

Result<ParsedUrl> parse_url(std::string_view text) {
  std::string storage;
  std::string_view rest = strip_ignored_characters(text, storage);

  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(rest.front())) {
    return make_error("not an absolute URL");
  }
  ParsedUrl url;
  url.scheme = std::string(rest.substr(0, colon));
  for (char c : url.scheme) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') {
      return make_error("invalid scheme");
    }
  }
  lower_in_place(url.scheme);
  rest.remove_prefix(colon + 1);

  const bool special = is_special_scheme(url.scheme);
  const auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };

  // Special schemes other than file always have an authority, however many slashes precede it.
  bool has_authority = false;
  if (special && url.scheme != "file") {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);

    // Userinfo ends at the last "@": "https://zentrope.app@evil.com/" is a page on evil.com.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    std::string_view host_text = authority;
    std::string_view port_text;
    // In a bracketed host the search for the port starts at "]", past the colons of the address:
    // "[::1]:8080" splits into "[::1]" and "8080". Text between "]" and the port colon stays with
    // the host, where parse_host refuses it.
    const std::size_t search_from =
        (!authority.empty() && authority.front() == '[') ? authority.find(']') : std::size_t{0};
    if (search_from == std::string_view::npos) return make_error("malformed IPv6 host");
    if (const std::size_t port_colon = authority.find(':', search_from);
        port_colon != std::string_view::npos) {
      host_text = authority.substr(0, port_colon);
      port_text = authority.substr(port_colon + 1);
    }
    auto host = parse_host(host_text, special && url.scheme != "file");
    if (!host) return host.error();
    auto port = parse_port(port_text, url.scheme);
    if (!port) return port.error();
    url.host = std::move(host).value();
    url.port = std::move(port).value();
  }

  // The fragment is cut off first, since a "?" after "#" belongs to it: "/a#b?c" has the fragment
  // "b?c" and no query.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = normalise_path(rest, special);
  return url;
}

}  // namespace shell
