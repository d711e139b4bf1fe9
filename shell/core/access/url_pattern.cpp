/*
 * Compiles an origin pattern into six ComponentPatterns and tests a ParsedUrl against them.
 * UrlPattern::compile cuts the text at unescaped delimiters, in the order scheme, authority,
 * fragment, query and path, and compile_component turns a part into the literal pieces around its
 * "*" wildcards. Folding of scheme and host and the dropping of default ports follow parse_url,
 * because matching afterwards is plain text comparison. Syntax outside the supported subset makes
 * compile fail with the whole pattern in the message.
 */
#include "shell/core/access/url_pattern.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace shell {

namespace {

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits one component's pattern text at its unescaped "*" and refuses the syntax this subset
// does not implement, so that such a pattern fails loudly instead of matching literally.
Result<ComponentPattern> compile_component(std::string_view text, bool fold_case) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return make_error("trailing \"\\\"");
      // An escaped character is taken literally, so neither a wildcard nor a refused character is
      // seen in it: "\*" matches a star.
      pieces.back().push_back(text[++i]);
      continue;
    }
    if (c == '*') {
      if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '+')) {
        return make_error("modifiers are not supported");
      }
      // Each "*" starts a new piece, even an empty one: "*.example.com" gives "" and
      // ".example.com".
      pieces.emplace_back();
      continue;
    }
    if (c == '(' || c == ')' || c == '{' || c == '}') {
      return make_error("groups are not supported");
    }
    // Only a letter, "_", "$" or a non-ASCII byte after ":" starts a group name, so ":8" stays
    // literal.
    if (c == ':' && i + 1 < text.size() && is_name_start(text[i + 1])) {
      return make_error("named groups are not supported");
    }
    pieces.back().push_back(fold_case ? to_lower_ascii(c) : c);
  }
  return ComponentPattern(std::move(pieces));
}

// Finds the first of `stops` in `text` that is not escaped by "\".
std::size_t find_unescaped(std::string_view text, std::string_view stops, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (stops.find(text[i]) != std::string_view::npos) return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool ComponentPattern::matches(std::string_view value) const {
  if (pieces_.size() == 1) return value == pieces_.front();
  // With "*" as the only wildcard, taking each middle piece at its leftmost place is exact.
  const std::string& first = pieces_.front();
  const std::string& last = pieces_.back();
  // Keeps the first and last pieces from overlapping, and the length of `middle` from wrapping
  // below zero. "ab*ba" needs four characters, so "aba" is refused although it starts with "ab"
  // and ends with "ba".
  if (value.size() < first.size() + last.size()) return false;
  if (value.substr(0, first.size()) != first) return false;
  if (value.substr(value.size() - last.size()) != last) return false;
  std::string_view middle = value.substr(first.size(), value.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const std::size_t at = middle.find(pieces_[i]);
    if (at == std::string_view::npos) return false;
    // The match is consumed, so the next piece has to follow it and the pieces keep their order.
    middle.remove_prefix(at + pieces_[i].size());
  }
  return true;
}

Result<UrlPattern> UrlPattern::compile(std::string_view text) {
  auto fail = [&](std::string_view reason) {
    return make_error("invalid URL pattern \"" + std::string(text) + "\": " + std::string(reason));
  };

  // The search also stops at "/", "?" and "#", so a ":" further on is not mistaken for the end of
  // a scheme: "example.com/a:b" stops at "/" and has no scheme.
  const std::size_t colon = find_unescaped(text, ":/?#");
  if (colon == std::string_view::npos || colon == 0 || text[colon] != ':') {
    return fail("no scheme");
  }
  const std::string_view scheme_text = text.substr(0, colon);
  // "*" is allowed here, so "http*://host" covers both http and https.
  for (char c : scheme_text) {
    const bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '*';
    if (!scheme_char) return fail("invalid scheme");
  }
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return fail("expected \"//\" after the scheme");
  rest.remove_prefix(2);

  const std::size_t authority_end = find_unescaped(rest, "/?#");
  const std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  if (find_unescaped(authority, "@") != std::string_view::npos) {
    return fail("userinfo is not supported");
  }

  std::string_view host_text = authority;
  std::string_view port_text;
  const bool bracketed = !authority.empty() && authority.front() == '[';
  // Without brackets the port search starts at 0; with them it starts at "]", and a missing "]"
  // gives npos, which the next line refuses.
  const std::size_t host_end = bracketed ? authority.find(']') : 0;
  if (host_end == std::string_view::npos) return fail("malformed IPv6 host");
  if (const std::size_t port_colon = authority.find(':', host_end);
      port_colon != std::string_view::npos) {
    host_text = authority.substr(0, port_colon);
    port_text = authority.substr(port_colon + 1);
  }
  if (host_text.empty()) return fail("no host");

  std::string_view path_text, query_text, fragment_text;
  const std::size_t hash = find_unescaped(rest, "#");
  if (hash != std::string_view::npos) {
    fragment_text = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = find_unescaped(rest, "?");
  if (question != std::string_view::npos) {
    // After a wildcard, "?" is the pattern syntax's optional modifier, not the query.
    if (question > 0 && rest[question - 1] == '*') return fail("modifiers are not supported");
    query_text = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  path_text = rest;

  UrlPattern pattern;
  pattern.source_ = std::string(text);

  auto scheme = compile_component(scheme_text, true);
  if (!scheme) return fail(scheme.error().message);
  pattern.scheme_ = std::move(scheme).value();

  // The host is case-folded as the URL parser folds it; bracketed IPv6 text keeps its colons.
  std::string host_source(host_text);
  if (bracketed) {
    std::string escaped;
    for (char c : host_source) {
      // Without the escape, compile_component would take ":a" in an address such as "[fe80::a]"
      // for a named group.
      if (c == ':') escaped.push_back('\\');
      escaped.push_back(c);
    }
    host_source = std::move(escaped);
  }
  auto host = compile_component(host_source, true);
  if (!host) return fail(host.error().message);
  pattern.host_ = std::move(host).value();

  std::string port_source(port_text);
  // A port is either "*" alone or digits, so "80*" is refused. It is brought to the form
  // parse_port gives: "08443" becomes "8443". An absent port stays empty and compiles to a single
  // empty piece, which matches only a URL whose port is empty.
  if (port_source != "*") {
    if (!std::all_of(port_source.begin(), port_source.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      return fail("invalid port");
    }
    while (port_source.size() > 1 && port_source.front() == '0') port_source.erase(0, 1);
    if (port_source.size() > 5 || (port_source.size() == 5 && port_source > "65535")) {
      return fail("port out of range");
    }
    // "https://host:443" names the same origin as "https://host", as URLs drop default ports.
    std::string lowered_scheme(scheme_text);
    std::transform(lowered_scheme.begin(), lowered_scheme.end(), lowered_scheme.begin(),
                   to_lower_ascii);
    if (port_source == default_port(lowered_scheme)) port_source.clear();
  }
  auto port = compile_component(port_source, false);
  if (!port) return fail(port.error().message);
  pattern.port_ = std::move(port).value();

  auto component_or_any = [](std::string_view source,
                             bool any_when_root) -> Result<ComponentPattern> {
    if (source.empty() || (any_when_root && source == "/")) return ComponentPattern::any();
    return compile_component(source, false);
  };
  auto path = component_or_any(path_text, true);
  if (!path) return fail(path.error().message);
  auto query = component_or_any(query_text, false);
  if (!query) return fail(query.error().message);
  auto fragment = component_or_any(fragment_text, false);
  if (!fragment) return fail(fragment.error().message);
  pattern.path_ = std::move(path).value();
  pattern.query_ = std::move(query).value();
  pattern.fragment_ = std::move(fragment).value();
  return pattern;
}

bool UrlPattern::matches(const ParsedUrl& url) const {
  return scheme_.matches(url.scheme) && host_.matches(url.host) && port_.matches(url.port) &&
         path_.matches(url.path) && query_.matches(url.query) && fragment_.matches(url.fragment);
}

bool UrlPattern::matches(std::string_view url) const {
  const auto parsed = parse_url(url);
  return parsed.ok() && matches(parsed.value());
}

}  // namespace shell
