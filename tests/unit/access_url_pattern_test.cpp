/*
 * These tests compile URL patterns and match whole URL strings against them. One group checks
 * which pattern texts are accepted and that a refusal quotes the text. The rest are table rows of
 * pattern, URL and expected verdict, run through a single parameterised test body. Compilation
 * comes before matching, and a component the pattern leaves out is part of what the tables pin
 * down: a missing port means the default port, while a missing path, query or fragment accepts
 * anything.
 */
#include "shell/core/access/url_pattern.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace shell {
namespace {

// The capital letter must survive in source(), even though matching treats the host without regard
// to case.
TEST(UrlPatternCompile, KeepsTheSourceText) {
  const auto pattern = UrlPattern::compile("https://Zentrope.app");
  // ASSERT ends the test on failure, so value() is read only from a successful result.
  ASSERT_TRUE(pattern.ok());
  EXPECT_EQ(pattern.value().source(), "https://Zentrope.app");
}

TEST(UrlPatternCompile, RefusesUnsupportedOrMalformedPatterns) {
  // The rows are near misses: no scheme, one slash or none, an empty host, named or grouped parts,
  // quantifiers after a star, userinfo, a port that is not numeric or exceeds 65535, an unclosed
  // bracket, and a lone trailing backslash with nothing to escape.
  for (const char* text :
       {"", "zentrope.app", "https:zentrope.app", "https:/zentrope.app", "https://", "://x.app",
        "ht tp://x.app", "https://:name.app", "https://(a|b).app", "https://x.app/{a}",
        "https://x.app/:id", "https://x.app/*+", "https://x.app/*?", "https://user@x.app",
        "https://x.app:abc", "https://x.app:70000", "https://[::1", "https://x.app/\\"}) {
    const auto pattern = UrlPattern::compile(text);
    // EXPECT lets the loop go on, so one run reports each pattern that was wrongly accepted.
    EXPECT_FALSE(pattern.ok()) << text;
    if (!pattern.ok()) {
      // The message must contain the refused text. For the empty pattern find returns 0, so that
      // row puts no demand on the message.
      EXPECT_NE(pattern.error().message.find(text), std::string::npos);
    }
  }
}

struct MatchCase {
  const char* pattern;
  const char* url;
  bool matches;
};

// Names the case in failure messages and in the test list.
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.pattern))
      << (c.matches ? " matches " : " does not match ")
      << ::testing::PrintToString(std::string(c.url));
}

class UrlPatternMatchTest : public ::testing::TestWithParam<MatchCase> {};

// A compile failure stops the case at once. Otherwise a row expecting no match could appear to
// hold merely because its pattern never compiled.
TEST_P(UrlPatternMatchTest, MatchesComponentByComponent) {
  const MatchCase& c = GetParam();
  const auto pattern = UrlPattern::compile(c.pattern);
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  EXPECT_EQ(pattern.value().matches(c.url), c.matches) << c.pattern << " vs " << c.url;
}

// Scheme, host and port must agree exactly after normalising, while path, query, fragment and
// userinfo are free. Port 443 equals no port for https, but 8443 differs. The false rows put the
// expected host where it is not the real one: as a prefix of a longer name, before an "@", after a
// backslash, or inside a query.
INSTANTIATE_TEST_SUITE_P(
    OriginOnly, UrlPatternMatchTest,
    ::testing::Values(
        MatchCase{"https://zentrope.app", "https://zentrope.app", true},
        MatchCase{"https://zentrope.app", "https://zentrope.app/", true},
        MatchCase{"https://zentrope.app", "https://zentrope.app/a/b?q=1&r#frag", true},
        MatchCase{"https://zentrope.app", "https://zentrope.app:443/x", true},
        MatchCase{"https://zentrope.app", "HTTPS://ZENTROPE.APP/x", true},
        MatchCase{"https://zentrope.app", "https://user:pw@zentrope.app/", true},
        MatchCase{"https://Zentrope.APP", "https://zentrope.app/", true},
        MatchCase{"https://zentrope.app:443", "https://zentrope.app/", true},
        MatchCase{"https://zentrope.app", "http://zentrope.app/", false},
        MatchCase{"https://zentrope.app", "wss://zentrope.app/", false},
        MatchCase{"https://zentrope.app", "https://zentrope.app:8443/", false},
        MatchCase{"https://zentrope.app", "https://evil.zentrope.app/", false},
        MatchCase{"https://zentrope.app", "https://zentrope.app.evil.com/", false},
        MatchCase{"https://zentrope.app", "https://zentrope.apps/", false},
        MatchCase{"https://zentrope.app", "https://zentrope.app./", false},
        MatchCase{"https://zentrope.app", "https://zentrope.app@evil.com/", false},
        MatchCase{"https://zentrope.app", "https://evil.com\\@zentrope.app/", false},
        MatchCase{"https://zentrope.app", "https://evil.com/?https://zentrope.app", false},
        MatchCase{"https://zentrope.app", "zentrope.app", false},
        MatchCase{"https://zentrope.app", "", false}));

// A star in the host spans several labels, so "a.b" fits, but the dot after it is literal, so
// neither the bare domain nor "aexample.com" matches. A wildcard scheme still leaves the port at
// its default: plain http passes and 8080 does not, unless the port is a star too.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, UrlPatternMatchTest,
    ::testing::Values(MatchCase{"https://*.example.com", "https://a.example.com/", true},
                      MatchCase{"https://*.example.com", "https://a.b.example.com/x", true},
                      MatchCase{"https://*.example.com", "https://example.com/", false},
                      MatchCase{"https://*.example.com", "https://aexample.com/", false},
                      MatchCase{"https://*.example.com", "https://a.example.com.evil/", false},
                      MatchCase{"https://*", "https://anything.test/", true},
                      MatchCase{"*://example.com", "http://example.com/", true},
                      MatchCase{"*://example.com", "http://example.com:8080/", false},
                      MatchCase{"https://example.com:*", "https://example.com:8080/", true},
                      MatchCase{"https://example.com:8443", "https://example.com:8443/", true},
                      MatchCase{"https://example.com:8443", "https://example.com/", false}));

// A lone "/" accepts any path, while a longer path must match in full. The star may match nothing,
// so "/docs/" passes but "/docs" lacks the slash. Dot segments are resolved first:
// "/docs/../other" becomes "/other" and fails. A backslash makes the star an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    PathQueryFragment, UrlPatternMatchTest,
    ::testing::Values(MatchCase{"https://example.com/", "https://example.com/any?q#f", true},
                      MatchCase{"https://example.com/docs/*", "https://example.com/docs/a", true},
                      MatchCase{"https://example.com/docs/*", "https://example.com/docs/", true},
                      MatchCase{"https://example.com/docs/*", "https://example.com/docs", false},
                      MatchCase{"https://example.com/docs/*", "https://example.com/other", false},
                      MatchCase{"https://example.com/docs/*", "https://example.com/docs/../other",
                                false},
                      MatchCase{"https://example.com/a", "https://example.com/a?x#y", true},
                      MatchCase{"https://example.com/a", "https://example.com/a/b", false},
                      MatchCase{"https://example.com/a?x=1", "https://example.com/a?x=1", true},
                      MatchCase{"https://example.com/a?x=1", "https://example.com/a?x=2", false},
                      MatchCase{"https://example.com/a#top", "https://example.com/a#top", true},
                      MatchCase{"https://example.com/a#top", "https://example.com/a", false},
                      MatchCase{"https://example.com/\\*", "https://example.com/*", true},
                      MatchCase{"https://example.com/\\*", "https://example.com/x", false}));

}  // namespace
}  // namespace shell
