/*
 * These tests feed raw URL text to parse_url and compare the six resulting components with a
 * table, or require a refusal. The table fixes the canonical form: lower-case scheme and host,
 * default port dropped, dot segments resolved, and stray whitespace removed. Path, query and
 * fragment keep their letter case.
 */
#include "shell/core/access/url.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace shell {
namespace {

// The port is text, and an empty string stands both for no port and for the scheme's default one.
// Query and fragment are stored without their "?" and "#".
struct ParseCase {
  const char* input;
  const char* scheme;
  const char* host;
  const char* port;
  const char* path;
  const char* query;
  const char* fragment;
};

// Names the case in failure messages and in the test list.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.input));
}

class ParseUrlTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseUrlTest, SplitsAndCanonicalises) {
  const ParseCase& c = GetParam();
  // The trace adds the input to the component checks below, which would otherwise show only the
  // differing values.
  SCOPED_TRACE(c.input);
  const auto url = parse_url(c.input);
  ASSERT_TRUE(url.ok()) << c.input << ": " << url.error().message;
  EXPECT_EQ(url.value().scheme, c.scheme);
  EXPECT_EQ(url.value().host, c.host);
  EXPECT_EQ(url.value().port, c.port);
  EXPECT_EQ(url.value().path, c.path);
  EXPECT_EQ(url.value().query, c.query);
  EXPECT_EQ(url.value().fragment, c.fragment);
}

// Port "0443" is read as the number 443 and then dropped as the https default. In "/a/./b/../c"
// the single dot vanishes and ".." removes "b", leaving "/a/c"; "%2E%2e" counts as ".." too, and
// ".." at the root stays at the root. The mailto row has no authority, so everything after the
// colon is its path, with no leading slash.
INSTANTIATE_TEST_SUITE_P(
    Urls, ParseUrlTest,
    ::testing::Values(
        ParseCase{"https://zentrope.app", "https", "zentrope.app", "", "/", "", ""},
        ParseCase{"HTTPS://Zentrope.APP:443/Path?Q=1#Frag", "https", "zentrope.app", "", "/Path",
                  "Q=1", "Frag"},
        ParseCase{"http://zentrope.app:80/", "http", "zentrope.app", "", "/", "", ""},
        ParseCase{"https://zentrope.app:0443/", "https", "zentrope.app", "", "/", "", ""},
        ParseCase{"https://zentrope.app:8443/", "https", "zentrope.app", "8443", "/", "", ""},
        ParseCase{"https://zentrope.app:/", "https", "zentrope.app", "", "/", "", ""},
        // Userinfo is split off at the last "@", so it never passes for the host.
        ParseCase{"https://zentrope.app@evil.com/", "https", "evil.com", "", "/", "", ""},
        ParseCase{"https://a:b@c@evil.com:8443/x", "https", "evil.com", "8443", "/x", "", ""},
        // For special schemes "\" ends the authority like "/".
        ParseCase{"https://evil.com\\@zentrope.app/", "https", "evil.com", "", "/@zentrope.app/",
                  "", ""},
        ParseCase{"https:zentrope.app/x", "https", "zentrope.app", "", "/x", "", ""},
        ParseCase{"https:///zentrope.app", "https", "zentrope.app", "", "/", "", ""},
        ParseCase{"https://zent%72ope.app/", "https", "zentrope.app", "", "/", "", ""},
        ParseCase{" \thttps://zentrope.app/a\n/b \n", "https", "zentrope.app", "", "/a/b", "", ""},
        ParseCase{"https://zentrope.app/a/./b/../c", "https", "zentrope.app", "", "/a/c", "", ""},
        ParseCase{"https://zentrope.app/a/%2E%2e/b/../c/.", "https", "zentrope.app", "", "/c/", "",
                  ""},
        ParseCase{"https://zentrope.app/../..", "https", "zentrope.app", "", "/", "", ""},
        ParseCase{"https://zentrope.app?x#y?z", "https", "zentrope.app", "", "/", "x", "y?z"},
        ParseCase{"https://[::1]:8443/", "https", "[::1]", "8443", "/", "", ""},
        ParseCase{"zentrope://open/studio?x=1", "zentrope", "open", "", "/studio", "x=1", ""},
        ParseCase{"mailto:team@zentrope.app", "mailto", "", "", "team@zentrope.app", "", ""}));

// Refusals cover a missing or malformed scheme, an empty host even when a port follows, ports that
// are out of range or not numeric, and bad hosts. "%20" in a host is refused just like a literal
// space, and so are non-ASCII bytes.
TEST(ParseUrl, RefusesWhatIsNoAbsoluteUrl) {
  for (const char* input :
       {"", "zentrope.app/x", "/relative", "1https://zentrope.app", "ht tp://zentrope.app",
        "https://", "https://:443/", "https://zentrope.app:99999/", "https://zentrope.app:44a/",
        "https://bad host/", "https://bad%20host/", "https://z\xc3\xa9ntrope.app/", "https://[::1/",
        "https://[zz]/"}) {
    EXPECT_FALSE(parse_url(input).ok()) << input;
  }
}

}  // namespace
}  // namespace shell
