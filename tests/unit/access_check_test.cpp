/*
 * Checks how a command call is decided from its name, its window and the origin of the calling
 * page. The first half runs a table of calls against the client's real manifest through
 * check_command and compares the outcome, the kept grants and the error text. The second half
 * fills small manifests by hand and mostly calls find_grants directly, to pin rules on denial,
 * webview patterns, grant order and listed program commands.
 */
#include "shell/core/access/command_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/access_manifest.hpp"
#include "config/origins.hpp"

namespace shell {
namespace {

using Outcome = CommandCheck::Outcome;
namespace config = zentrope_desktop_lib::config;

// Built on first use and then shared read-only, so the table rows don't each pay for a build. A
// build error is reported in whichever test asks first.
const AccessManifest& client_manifest() {
  static const AccessManifest manifest = [] {
    auto built = config::build_access_manifest();
    if (!built) ADD_FAILURE() << built.error().message;
    return std::move(built).value();
  }();
  return manifest;
}

// Joins an origin and the rest of an address as plain text, with no slash added, so that rows can
// also append a port or nothing.
std::string at(std::string_view origin, std::string_view rest) {
  return std::string(origin) + std::string(rest);
}

// One call and the decision expected for it. The label becomes part of the test's name, so it must
// be unique within its suite and hold only letters, digits and underscores.
struct CheckCase {
  std::string label;
  std::string command;
  std::string window;
  CallOrigin origin;
  Outcome outcome;
  std::size_t grants = 0;        // for ProceedWithGrants
  std::string granted_origin{};  // every kept grant's pattern text; empty for Local
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.label;
}

std::string CaseLabel(const ::testing::TestParamInfo<CheckCase>& param_info) {
  return param_info.param.label;
}

class ClientCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ClientCheckTest, DecidesAsTheManifestSays) {
  const CheckCase& c = GetParam();
  // The same label is passed as window and as webview; ManifestRulesTest covers the case where the
  // two differ.
  const CommandCheck check =
      check_command(client_manifest(), c.command, c.window, c.window, c.origin);
  // Has to be fatal, because the branch below is picked by the expected outcome and would
  // otherwise check the wrong fields.
  ASSERT_EQ(check.outcome, c.outcome);
  switch (c.outcome) {
    case Outcome::Refused:
      EXPECT_EQ(check.error, "Command " + c.command + " not allowed by ACL");
      EXPECT_TRUE(check.grants.empty());
      break;
    case Outcome::ProceedWithGrants:
      // Fatal as well: with too few grants, or none, the loop below could pass without having
      // looked at anything.
      ASSERT_EQ(check.grants.size(), c.grants);
      for (const CommandGrant& grant : check.grants) {
        // An empty granted_origin means that the kept grants must be local ones. A call from one
        // origin must not bring along grants made for another.
        EXPECT_EQ(grant.origin.kind(),
                  c.granted_origin.empty() ? OriginScope::Kind::Local : OriginScope::Kind::Remote);
        EXPECT_EQ(grant.origin.pattern_text(), c.granted_origin);
      }
      break;
    case Outcome::ProceedUnchecked:
      EXPECT_TRUE(check.grants.empty());
      EXPECT_TRUE(check.error.empty());
      break;
  }
}

// Calls that the client's manifest grants. The count is the number of grants kept for the caller's
// origin, not the number stored under the key: "plugin:dialog|message" stores twelve, three for
// each of four origins, and a staff page keeps three.
std::vector<CheckCase> proceeding_cases() {
  std::vector<CheckCase> cases = {
      {"menu_append_from_start_page", "plugin:menu|append", "main", CallOrigin::local(),
       Outcome::ProceedWithGrants, 1},
      {"open_url_from_start_page", "plugin:opener|open_url", "main", CallOrigin::local(),
       Outcome::ProceedWithGrants, 2},
      {"open_url_from_service", "plugin:opener|open_url", "main",
       CallOrigin::remote(at(config::kServiceOrigin, "/studio")), Outcome::ProceedWithGrants, 2,
       std::string(config::kServiceOrigin)},
      {"message_three_times", "plugin:dialog|message", "main",
       CallOrigin::remote(at(config::kStaffOrigin, "/")), Outcome::ProceedWithGrants, 3,
       std::string(config::kStaffOrigin)},
  };
  // Runs on across the origins so that labels stay unique: three origins with six endings each
  // give notify_0 to notify_17.
  int n = 0;
  for (std::string_view origin :
       {config::kServiceOrigin, config::kWwwOrigin, config::kStaffOrigin}) {
    // The part after the origin must not affect the decision. The endings cover a missing path, a
    // query with a fragment, the default https port written out, and a question mark that belongs
    // to the fragment because it follows the hash sign.
    for (std::string_view rest :
         {"", "/", "/start", "/a/b/c?x=1&y=%20#frag", ":443/p?#", "/path#fragment?not-a-query"}) {
      cases.push_back({"notify_" + std::to_string(n++), "plugin:notification|notify", "main",
                       CallOrigin::remote(at(origin, rest)), Outcome::ProceedWithGrants, 1,
                       std::string(origin)});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Proceeds, ClientCheckTest, ::testing::ValuesIn(proceeding_cases()),
                         CaseLabel);

// Most rows change one thing in a call that would otherwise be granted: the scheme, host, port,
// window or letter case. In the userinfo row the text before the @ is a user name, so the real
// host is example.com. "plugin:core:menu|append" is refused because keys leave out "core:".
// Program commands such as set_export_progress are refused here because the caller is remote; the
// next suite shows the same command from a local page.
INSTANTIATE_TEST_SUITE_P(
    Refused, ClientCheckTest,
    ::testing::Values(
        CheckCase{"plain_http", "plugin:notification|notify", "main",
                  CallOrigin::remote("http://zentrope.app/"), Outcome::Refused},
        CheckCase{"unlisted_subdomain", "plugin:notification|notify", "main",
                  CallOrigin::remote("https://beta.zentrope.app/"), Outcome::Refused},
        CheckCase{"other_host", "plugin:notification|notify", "main",
                  CallOrigin::remote("https://example.com/"), Outcome::Refused},
        CheckCase{"lookalike_host", "plugin:notification|notify", "main",
                  CallOrigin::remote("https://zentrope.app.example.com/"), Outcome::Refused},
        CheckCase{"userinfo_host", "plugin:notification|notify", "main",
                  CallOrigin::remote("https://zentrope.app@example.com/"), Outcome::Refused},
        CheckCase{"other_port", "plugin:notification|notify", "main",
                  CallOrigin::remote("https://zentrope.app:8443/"), Outcome::Refused},
        CheckCase{"unparsable_address", "plugin:notification|notify", "main",
                  CallOrigin::remote("not a url"), Outcome::Refused},
        CheckCase{"open_path_local", "plugin:opener|open_path", "main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"open_path_remote", "plugin:opener|open_path", "main",
                  CallOrigin::remote("https://zentrope.app/"), Outcome::Refused},
        CheckCase{"capital_in_group", "plugin:Menu|append", "main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"capital_in_command", "plugin:menu|Append", "main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"capital_in_prefix_remote", "Plugin:menu|append", "main",
                  CallOrigin::remote("https://zentrope.app/"), Outcome::Refused},
        CheckCase{"core_prefix_in_key", "plugin:core:menu|append", "main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"other_window_local", "plugin:menu|append", "settings", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"other_window_remote", "plugin:menu|append", "settings",
                  CallOrigin::remote("https://zentrope.app/"), Outcome::Refused},
        CheckCase{"window_case", "plugin:menu|append", "Main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"unknown_group", "plugin:nonexistent|thing", "main", CallOrigin::local(),
                  Outcome::Refused},
        CheckCase{"bare_prefix", "plugin:", "main", CallOrigin::local(), Outcome::Refused},
        CheckCase{"program_command_remote", "set_export_progress", "main",
                  CallOrigin::remote("https://zentrope.app/"), Outcome::Refused},
        CheckCase{"short_name_remote", "abc", "main", CallOrigin::remote("https://zentrope.app/"),
                  Outcome::Refused},
        CheckCase{"empty_name_remote", "", "main", CallOrigin::remote("https://zentrope.app/"),
                  Outcome::Refused}),
    CaseLabel);

// Names that don't start with exactly "plugin:" count as program commands, which local pages may
// call without a grant from any window. That is why "plugin" without a colon and
// "Plugin:menu|append" go through here, while the latter is refused for a remote page. The channel
// fetch command goes through even for an origin that the manifest does not list.
INSTANTIATE_TEST_SUITE_P(
    Unchecked, ClientCheckTest,
    ::testing::Values(CheckCase{"program_command_local", "set_export_progress", "main",
                                CallOrigin::local(), Outcome::ProceedUnchecked},
                      CheckCase{"short_name_local", "plugin", "main", CallOrigin::local(),
                                Outcome::ProceedUnchecked},
                      CheckCase{"capital_prefix_local", "Plugin:menu|append", "main",
                                CallOrigin::local(), Outcome::ProceedUnchecked},
                      CheckCase{"program_command_other_window", "allow_sleep", "settings",
                                CallOrigin::local(), Outcome::ProceedUnchecked},
                      CheckCase{"channel_fetch_remote", std::string(kChannelFetchCommand), "main",
                                CallOrigin::remote("https://example.com/"),
                                Outcome::ProceedUnchecked},
                      CheckCase{"channel_fetch_local", std::string(kChannelFetchCommand), "other",
                                CallOrigin::local(), Outcome::ProceedUnchecked}),
    CaseLabel);

// The message carries the name unchanged, prefix and bar included, and check_command has to report
// the same wording as the helper.
TEST(CommandCheck, RefusalNamesTheCommandAsSent) {
  EXPECT_EQ(command_not_allowed_message("plugin:notification|notify"),
            "Command plugin:notification|notify not allowed by ACL");
  const CommandCheck check =
      check_command(client_manifest(), "set_export_progress", "main", "main",
                    CallOrigin::remote(std::string(config::kServiceOrigin) + "/studio"));
  EXPECT_EQ(check.error, "Command set_export_progress not allowed by ACL");
}

// A hand-made manifest for the rules that the client's own manifest does not exercise.
class ManifestRulesTest : public ::testing::Test {
 protected:
  // Builds a grant from pattern texts. The texts must be valid globs, since value() is taken
  // without a check. Leaving out the webviews gives a grant that can hold through its window
  // patterns alone.
  static CommandGrant grant(OriginScope origin, std::vector<const char*> windows,
                            std::vector<const char*> webviews = {}) {
    CommandGrant g;
    g.origin = std::move(origin);
    for (const char* w : windows) g.windows.push_back(GlobPattern::compile(w).value());
    for (const char* w : webviews) g.webviews.push_back(GlobPattern::compile(w).value());
    return g;
  }
  static OriginScope remote(const char* pattern) { return OriginScope::remote(pattern).value(); }

  // Starts empty in each test, because the framework creates a new fixture object every time.
  AccessManifest manifest;
};

// Both origins are granted in any window, and then one of them is denied. The remote call ends
// with no grants, while the local call still has its one.
TEST_F(ManifestRulesTest, DeniedEntryWinsOnlyForItsOrigin) {
  manifest.granted_commands["plugin:x|y"] = {grant(OriginScope::local(), {"*"}),
                                             grant(remote("https://a.test"), {"*"})};
  // The denied entry names no windows and must still take effect in window "w": its origin alone
  // decides.
  manifest.denied_commands["plugin:x|y"] = {grant(remote("https://a.test"), {})};
  EXPECT_EQ(
      manifest.find_grants("plugin:x|y", "w", "w", CallOrigin::remote("https://a.test/")).size(),
      0u);
  EXPECT_EQ(manifest.find_grants("plugin:x|y", "w", "w", CallOrigin::local()).size(), 1u);
}

// A grant holds if either its window or its webview pattern matches. "tools" with "panel-1" passes
// through the webview, "main" with "other" through the window, and "tools" with "other" through
// neither.
TEST_F(ManifestRulesTest, WebviewPatternHoldsWhereTheWindowPatternDoesNot) {
  manifest.granted_commands["plugin:x|y"] = {grant(OriginScope::local(), {"main"}, {"panel-*"})};
  EXPECT_EQ(manifest.find_grants("plugin:x|y", "tools", "panel-1", CallOrigin::local()).size(), 1u);
  EXPECT_EQ(manifest.find_grants("plugin:x|y", "main", "other", CallOrigin::local()).size(), 1u);
  EXPECT_TRUE(manifest.find_grants("plugin:x|y", "tools", "other", CallOrigin::local()).empty());
}

// The address fits the first pattern through its wildcard and the third one exactly. The local
// grant between them drops out, so stored entries 0 and 2 become kept entries 0 and 1, in that
// order.
TEST_F(ManifestRulesTest, KeepsMatchingGrantsInManifestOrderSharingPatterns) {
  manifest.granted_commands["plugin:x|y"] = {grant(remote("https://*.a.test"), {"main"}),
                                             grant(OriginScope::local(), {"main"}),
                                             grant(remote("https://b.a.test"), {"main"})};
  const auto kept =
      manifest.find_grants("plugin:x|y", "main", "main", CallOrigin::remote("https://b.a.test/x"));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].origin.pattern_text(), "https://*.a.test");
  EXPECT_EQ(kept[1].origin.pattern_text(), "https://b.a.test");
  // Compares pointers, not texts, so a pattern compiled afresh for the result would fail here even
  // with the same text.
  EXPECT_EQ(kept[0].origin.pattern(), manifest.granted_commands["plugin:x|y"][0].origin.pattern());
}

// With this flag set, program commands need a grant from local pages as well. allow_sleep has one
// and proceeds with it; prevent_sleep has none and is refused, where without the flag it would go
// through unchecked.
TEST_F(ManifestRulesTest, ListingProgramCommandsChecksThemFromLocalPages) {
  manifest.lists_program_commands = true;
  manifest.granted_commands["allow_sleep"] = {grant(OriginScope::local(), {"main"})};
  EXPECT_EQ(check_command(manifest, "allow_sleep", "main", "main", CallOrigin::local()).outcome,
            Outcome::ProceedWithGrants);
  EXPECT_EQ(check_command(manifest, "prevent_sleep", "main", "main", CallOrigin::local()).outcome,
            Outcome::Refused);
}

}  // namespace
}  // namespace shell
