/*
 * Compiles label globs into tokens and matches whole labels against them. Both pattern and label
 * are decoded to code points first, so the two sides are compared in the same units. Patterns
 * without wildcards skip the tokens and compare text directly.
 */
#include "shell/core/access/glob.hpp"

#include <utility>

namespace shell {

namespace {

// Decodes UTF-8 so that "?" and sets stand for one character, not one byte. Malformed bytes are
// kept as single units; they then only ever match themselves.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length and the top bits of the value; each following byte
    // adds six bits. For bytes C3 A9, 3 shifted by 6 plus 0x29 gives 0xE9.
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xc0 && lead < 0xe0) {
      length = 2;
      value = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead < 0xf0) {
      length = 3;
      value = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead < 0xf8) {
      length = 4;
      value = lead & 0x07u;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text
    // is not read past.
    bool well_formed = i + length <= text.size();
    for (std::size_t k = 1; well_formed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0u) != 0x80u) well_formed = false;
      value = (value << 6) | (next & 0x3fu);
    }
    if (!well_formed) {
      out.push_back(lead);
      // Advances one byte only, so a valid character right after the bad byte is still decoded.
      ++i;
      continue;
    }
    out.push_back(value);
    i += length;
  }
  return out;
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view text) {
  GlobPattern glob;
  glob.source_ = std::string(text);
  const std::u32string chars = decode_utf8(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    Token token{};
    if (c == U'*') {
      token.kind = Token::Kind::AnyRun;
      glob.literal_ = false;
      // Adjacent stars collapse into one token: "a**b" compiles like "a*b".
      if (!glob.tokens_.empty() && glob.tokens_.back().kind == Token::Kind::AnyRun) continue;
    } else if (c == U'?') {
      token.kind = Token::Kind::AnyOne;
      glob.literal_ = false;
    } else if (c == U'[') {
      token.kind = Token::Kind::Set;
      glob.literal_ = false;
      std::size_t j = i + 1;
      if (j < chars.size() && (chars[j] == U'!' || chars[j] == U'^')) {
        token.negated = true;
        ++j;
      }
      // A "]" right after the opening bracket belongs to the set.
      const std::size_t first_member = j;
      while (j < chars.size() && (chars[j] != U']' || j == first_member)) {
        // A "-" forms a range only between two members. "[a-c]" stores a to c, while "[a-]" stores
        // "a" and "-" separately.
        if (j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
          token.ranges.push_back({chars[j], chars[j + 2]});
          j += 3;
        } else {
          token.ranges.push_back({chars[j], chars[j]});
          ++j;
        }
      }
      // Reached for "[]" too, since that "]" counts as a member and nothing closes the set.
      if (j >= chars.size()) {
        return make_error("invalid glob pattern \"" + std::string(text) + "\": unclosed \"[\"");
      }
      // Leaves i on the closing bracket, which the loop's increment then skips.
      i = j;
    } else {
      token.kind = Token::Kind::Literal;
      token.literal = c;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

bool GlobPattern::matches(std::string_view label) const {
  if (literal_) return label == source_;
  const std::u32string chars = decode_utf8(label);

  // Backtracking to the last "*" only is enough for globs and keeps the match linear in practice.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // `star_token` and `star_at` record the latest star and where its run currently ends. With "a*b"
  // on "abcb", the first "b" matches too early, so the star grows over "bc" and the last "b"
  // completes the match.
  std::size_t token = 0, at = 0, star_token = kNone, star_at = 0;
  while (at < chars.size()) {
    if (token < tokens_.size() && tokens_[token].kind == Token::Kind::AnyRun) {
      star_token = token++;
      star_at = at;
    } else if (token < tokens_.size() && tokens_[token].matches_one(chars[at])) {
      ++token;
      ++at;
    } else if (star_token != kNone) {
      token = star_token + 1;
      // The star takes one more character and the tokens after it start again from there.
      at = ++star_at;
    } else {
      return false;
    }
  }
  while (token < tokens_.size() && tokens_[token].kind == Token::Kind::AnyRun) ++token;
  // Trailing stars may match nothing, so "main*" accepts "main"; any other token left over means
  // the label was too short.
  return token == tokens_.size();
}

bool GlobPattern::Token::matches_one(char32_t c) const {
  switch (kind) {
    case Kind::AnyOne:
      return true;
    case Kind::Literal:
      return c == literal;
    case Kind::Set: {
      bool in_set = false;
      for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) in_set = true;
      }
      // Negation flips the result: "[!a]" accepts "b" and refuses "a".
      return in_set != negated;
    }
    // The matching loop handles stars before it calls this function.
    case Kind::AnyRun:
      break;
  }
  return false;
}

}  // namespace shell
