/*
 * Checks glob patterns against labels: a table of pattern, label and expected answer runs through
 * compile and then matches, and a second test lists patterns that compile must refuse. A match has
 * to cover the whole label and respects letter case.
 */
#include "shell/core/access/glob.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace shell {
namespace {

struct GlobCase {
  const char* pattern;
  const char* label;
  bool matches;
};

// Names the case in failure messages and in the test list.
void PrintTo(const GlobCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.pattern))
      << (c.matches ? " matches " : " does not match ")
      << ::testing::PrintToString(std::string(c.label));
}

class GlobMatchTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatchTest, MatchesTheWholeLabel) {
  const GlobCase& c = GetParam();
  const auto glob = GlobPattern::compile(c.pattern);
  // Fatal, because value() below needs a compiled pattern.
  ASSERT_TRUE(glob.ok()) << glob.error().message;
  EXPECT_EQ(glob.value().source(), c.pattern);
  EXPECT_EQ(glob.value().matches(c.label), c.matches) << c.pattern << " vs " << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GlobMatchTest,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                      GlobCase{"main", "main2", false}, GlobCase{"main", "xmain", false},
                      GlobCase{"main", "", false}, GlobCase{"", "", true}, GlobCase{"*", "", true},
                      GlobCase{"*", "any/label", true}, GlobCase{"main-*", "main-1", true},
                      GlobCase{"main-*", "main", false}, GlobCase{"*-panel", "left-panel", true},
                      GlobCase{"*a*b", "xaxxb", true}, GlobCase{"*a*b", "xaxxbc", false},
                      GlobCase{"a**b", "ab", true}, GlobCase{"?ain", "main", true},
                      GlobCase{"?ain", "ain", false}, GlobCase{"?", "\xc3\xa9", true},
                      GlobCase{"??", "\xc3\xa9", false}, GlobCase{"[mn]ain", "nain", true},
                      GlobCase{"[mn]ain", "Main", false}, GlobCase{"[!m]ain", "main", false},
                      GlobCase{"[^m]ain", "rain", true}, GlobCase{"w[0-9]", "w7", true},
                      GlobCase{"w[0-9]", "wx", false}, GlobCase{"[]]", "]", true},
                      GlobCase{"[!]]", "]", false}, GlobCase{"[a-]", "-", true},
                      GlobCase{"[*]", "*", true}, GlobCase{"[*]", "x", false}));

TEST(GlobCompile, RefusesAnUnclosedSet) {
  // "[]" is unclosed too: a "]" in first place is a member of the set, so nothing is left to end
  // it.
  for (const char* text : {"[", "ma[in", "[!", "[]"}) {
    EXPECT_FALSE(GlobPattern::compile(text).ok()) << text;
  }
}

}  // namespace
}  // namespace shell
