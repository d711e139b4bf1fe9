// Glob patterns for window and web-view labels: "*" (any run), "?" (one character) and "[...]"
// (one character of a set, "[!...]" or "[^...]" for its complement, "a-z" for ranges), matched
// against the whole label, case-sensitively. A pattern without wildcards is compared as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/result.hpp"

namespace shell {

class GlobPattern {
 public:
  // Fails on an unclosed "[".
  static Result<GlobPattern> compile(std::string_view text);

  bool matches(std::string_view label) const;
  const std::string& source() const { return source_; }

 private:
  struct Range {
    char32_t first, last;
  };
  struct Token {
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    Kind kind;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> ranges;

    bool matches_one(char32_t c) const;  // for every kind but AnyRun
  };

  std::string source_;
  bool literal_ = true;  // no wildcard: `source_` is compared byte for byte
  std::vector<Token> tokens_;
};

}  // namespace shell
