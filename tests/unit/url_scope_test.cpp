/*
 * Exercises the rules that decide which URLs may be opened. A scope is built from allow and deny
 * entries, a URL is parsed, and the scope judges the parsed form rather than the typed text. The
 * last test runs the page-facing function, which does both steps and returns the text to hand on,
 * or an error.
 */
#include "shell/core/access/url_scope.hpp"

#include <gtest/gtest.h>

#include "config/opener_url_scope.hpp"
#include "shell/services/opener/opener_service.hpp"

namespace shell {
namespace {

// Takes the value unchecked, so the configured default entries must form a valid scope. The empty
// second list means nothing is denied.
UrlScope opener_scope() {
  return UrlScope::from_entries(zentrope_desktop_lib::config::opener_default_url_scope(), {})
      .value();
}

TEST(UrlScope, TheOpenersScopeIsJudgedOnTheParsedUrl) {
  UrlScope scope = opener_scope();
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://zentrope.app/", true},
      {"http://localhost:8080/x?y#z", true},
      {"HTTPS://A", true},
      {"https:zentrope.app", true},  // the engine reads this as https://zentrope.app/
      {"mailto:team@zentrope.app", true},
      {"MAILTO:team@zentrope.app", true},
      {"tel:+4930123", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ftp://files.example/", false},
      {"zentrope://p/studio", false},
      {"httpx://zentrope.app", false},
      {"mailtox:team@zentrope.app", false},
      {"https-evil:x", false},
  };
  for (const Case& c : cases) {
    auto parsed = parse_url(c.url);
    // Refused URLs must parse as well, so that a false result comes from the scope and not from
    // the parser.
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(scope.allows(parsed.value()), c.allowed) << c.url;
  }
}

TEST(UrlScope, DenyWinsAndPatternsCoverTheRestOfTheUrl) {
  auto scope = UrlScope::from_entries({{{"url", "https://*.zentrope.app/*"}},
                                       {{"url", "https://zentrope.app/docs/*"}},
                                       {{"note", "no url member"}}},
                                      {{{"url", "https://staff.zentrope.app/*"}}});
  // The entry without a "url" member does not make the build fail, unlike the patterns without a
  // scheme further down.
  ASSERT_TRUE(scope);
  auto allows = [&](const char* url) { return scope.value().allows(parse_url(url).value()); };
  EXPECT_TRUE(allows("https://www.zentrope.app/x"));
  EXPECT_TRUE(allows("https://zentrope.app/docs/a/../b"));
  EXPECT_FALSE(allows("https://zentrope.app/docs/../admin"));  // dot segments are resolved first
  // This host also matches the first allow pattern, so only the deny entry can refuse it.
  EXPECT_FALSE(allows("https://staff.zentrope.app/x"));
  EXPECT_FALSE(allows("https://zentrope.app@evil.example/docs/x"));  // the host is evil.example
  EXPECT_FALSE(allows("https://evil.example/?https://www.zentrope.app/"));
  EXPECT_FALSE(allows("https://www.zentrope.app.evil.example/"));
  EXPECT_FALSE(allows("https://www.zentrope.app:8443/x"));

  EXPECT_FALSE(UrlScope::from_entries({{{"url", "no-scheme"}}}, {}));
  EXPECT_FALSE(UrlScope::from_entries({{{"url", "://x"}}}, {}));
  // An empty allow list permits nothing; it does not mean unrestricted.
  EXPECT_FALSE(UrlScope::from_entries({}, {}).value().allows(parse_url("https://a/").value()));
}

TEST(OpenerPageUrl, OnlyTheTextThatWasJudgedIsHandedOn) {
  UrlScope scope = opener_scope();
  struct Case {
    // A std::string because one case holds a NUL byte, at which a plain C string would end.
    std::string url;
    std::string handed;  // empty: refused
  } cases[] = {
      {"https://zentrope.app/a?b=$(id)", "https://zentrope.app/a?b=$(id)"},
      {"HTTPS://A/Path", "https://A/Path"},
      {"Mailto:team@zentrope.app", "mailto:team@zentrope.app"},
      {" https://a", ""},
      {"https://a ", ""},
      {"https://a/\t", ""},
      {"java\nscript:alert(1)", ""},
      {std::string("https://a/\0x", 11), ""},
      {"-https://a", ""},
      {"", ""},
      {"https://bücher.example/", ""},  // hosts that need IDNA are not guessed at
  };
  for (const Case& c : cases) {
    auto handed = url_for_page(c.url, scope);
    EXPECT_EQ(handed ? handed.value() : "", c.handed) << c.url;
  }
}

}  // namespace
}  // namespace shell
