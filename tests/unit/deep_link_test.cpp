/*
 * Checks how a zentrope link is turned into a route on the site, and that the route does not
 * depend on how the link arrives. Tables drive the tests of the link form and of the event
 * payload. The final test takes cases from a fixture file and sends the same bytes through a first
 * launch, a second launch and a page event. Each of those helpers returns a list of routes, so a
 * refused link is simply an empty list and the outcomes can be compared directly.
 */
#include "src/lib/deep_link.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "shell/platform/process_info.hpp"
#include "shell/services/deep_link/deep_link_service.hpp"

using zentrope_desktop_lib::deep_link_event_links;
using zentrope_desktop_lib::deep_link_path;
using zentrope_desktop_lib::deep_link_script;

namespace {

// An absent path means the text must be refused; it does not mean an empty route.
struct LinkCase {
  std::string text;
  std::optional<std::string> path;
};

std::vector<LinkCase> link_cases() {
  // These straddle the length limit: the slash and 2047 letters make 2048 characters, which pass,
  // and one more letter is refused.
  std::string long_ok = "/" + std::string(2047, 'a');
  std::string too_long = "/" + std::string(2048, 'a');
  return {
      {"zentrope://p/studio", "/studio"},
      {"zentrope://P/studio", "/studio"},
      {"zentrope://p/", "/"},
      {"zentrope://p" + long_ok, long_ok},
      {"zentrope://p" + too_long, std::nullopt},
      {"zentrope://q/studio", std::nullopt},
      {"zentrope://p", std::nullopt},
      {"zentrope://pstudio", std::nullopt},
      {"ZENTROPE://p/studio", std::nullopt},
      {"zentrope:/p/studio", std::nullopt},
      {"zentrope://p/caf\xc3\xa9", std::nullopt},
      {"zentrope://p/a b", std::nullopt},
      {"zentrope://p/a'b", std::nullopt},
      {"zentrope://p/a\"b", std::nullopt},
      {"zentrope://p/a\\b", std::nullopt},
      {"zentrope://p/a<b", std::nullopt},
      {"zentrope://p/a)b", std::nullopt},
      {"zentrope://p/a;b", std::nullopt},
      {"zentrope://p/a\nb", std::nullopt},
      {"zentrope://p/Az09/-_.~?=&%#+,", "/Az09/-_.~?=&%#+,"},
      {"", std::nullopt},
  };
}

}  // namespace

TEST(DeepLinkUrl, AcceptsExactlyTheLinkForm) {
  for (const LinkCase& c : link_cases()) {
    // Cut to 40 characters so that the two very long cases do not flood a failure report.
    SCOPED_TRACE(c.text.substr(0, 40));
    auto path = deep_link_path(c.text);
    // After this check one has_value() answers for both, which is why the branch below may
    // dereference each of them.
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(*path, *c.path);
    }
  }
}

TEST(DeepLinkUrl, ScriptNavigatesOnTheServiceOrigin) {
  // The path lands between single quotes unchanged, query and fragment included. That works
  // because the link form above refuses quotes, backslashes and line breaks.
  EXPECT_EQ(deep_link_script("/studio?x=1#top"),
            "window.location.assign('https://zentrope.app/studio?x=1#top')");
}

TEST(DeepLinkEvent, PayloadIsTakenWholeOrNotAtAll) {
  using Links = std::vector<std::string>;
  // The results are links, not routes: an upper-case scheme comes back in lower case, while the
  // "P" after it is kept. An empty array is a valid payload with no links, but one bad element
  // discards its good neighbours too. Blanks around the array may be space, tab, return or
  // newline; a form feed is refused.
  struct Case {
    std::string payload;
    std::optional<Links> links;
  } cases[] = {
      {"[\"zentrope://p/studio\"]", Links{"zentrope://p/studio"}},
      {" \t\r\n[\"zentrope://p/a\", \"zentrope://P/b\"] \n",
       Links{"zentrope://p/a", "zentrope://P/b"}},
      {"[\"ZENTROPE://p/a\"]", Links{"zentrope://p/a"}},
      {"[]", Links{}},
      {"[\"zentrope://p/a\", 7]", std::nullopt},
      {"[\"zentrope://p/a\"] x", std::nullopt},
      {"{\"url\": \"zentrope://p/a\"}", std::nullopt},
      {"[\"not a url\"]", std::nullopt},
      {"\"zentrope://p/a\"", std::nullopt},
      {"", std::nullopt},
      {"\f[\"zentrope://p/a\"]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(deep_link_event_links(c.payload), c.links);
  }
}

namespace {

struct PathCase {
  std::string name;
  std::string bytes;
  std::optional<std::string> route;
  std::optional<std::string> second_launch_route;
};

std::optional<std::string> expected_route(const nlohmann::json& value, const std::string& bytes) {
  if (value.is_null()) return std::nullopt;
  if (value.is_boolean()) return bytes.substr(std::string_view("zentrope://p").size());
  return value.get<std::string>();
}

// The table the end-to-end test runs through the shipped binary too.
std::vector<PathCase> path_cases() {
  std::ifstream in(ZENTROPE_TEST_FIXTURES_DIR "/site/deep-link-cases.json");
  // Parsing throws on a missing or malformed file, so the test fails instead of running on an
  // empty table.
  nlohmann::json table = nlohmann::json::parse(in);
  std::vector<PathCase> cases;
  for (const auto& entry : table["cases"]) {
    PathCase c;
    c.name = entry["name"];
    if (entry.contains("hex")) {
      std::string hex = entry["hex"];
      // Hex lets a case hold bytes that JSON text cannot, such as broken UTF-8. Two digits make
      // one byte: "c3a9" becomes 0xc3 and 0xa9.
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        c.bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
    } else {
      c.bytes = entry["text"];
    }
    // The padding must come before the routes are worked out, because a boolean route is cut from
    // the finished bytes.
    c.bytes.append(entry.value("pad", 0), 'a');
    c.route = expected_route(entry["route"], c.bytes);
    // Tests for presence, not for null: a null here means the second launch refuses the link,
    // while an absent key falls back to the common route.
    c.second_launch_route = entry.contains("second_launch_route")
                                ? expected_route(entry["second_launch_route"], c.bytes)
                                : c.route;
    cases.push_back(std::move(c));
  }
  return cases;
}

using Routes = std::vector<std::string>;

Routes routes_of(const std::vector<std::string>& links) {
  Routes routes;
  for (const std::string& link : links) {
    // Links without a route are dropped, so a refused link and no link at all look the same to the
    // caller.
    if (auto route = zentrope_desktop_lib::deep_link_route(link)) routes.push_back(*route);
  }
  return routes;
}

Routes first_launch(const std::string& bytes) {
  auto link = shell::launch_link({"zentrope-desktop", bytes}, {"zentrope"});
  return link ? routes_of({*link}) : Routes{};
}

// The second launch sends its arguments as bus text; the running instance filters them.
Routes second_launch(const std::string& bytes) {
  return routes_of(
      zentrope_desktop_lib::second_instance_links({"zentrope-desktop", shell::as_text(bytes)}));
}

// A page's payload is JSON text; bytes that are not UTF-8 go into it raw, as no page could.
Routes page_event(const std::string& bytes) {
  bool text = g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  // dump() escapes quotes and control characters but throws on invalid UTF-8, so such bytes are
  // wrapped by hand.
  std::string payload = text ? nlohmann::json::array({bytes}).dump() : "[\"" + bytes + "\"]";
  auto links = deep_link_event_links(payload);
  return links ? routes_of(*links) : Routes{};
}

Routes as_routes(const std::optional<std::string>& route) {
  return route ? Routes{*route} : Routes{};
}

}  // namespace

TEST(DeepLinkPaths, EveryWayALinkArrivesGivesTheSameOutcome) {
  std::vector<PathCase> cases = path_cases();
  // Without this an empty table would pass, as the loop would check nothing.
  ASSERT_FALSE(cases.empty());
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_launch(c.bytes), as_routes(c.route));
    EXPECT_EQ(second_launch(c.bytes), as_routes(c.second_launch_route));
    EXPECT_EQ(page_event(c.bytes), as_routes(c.route));
  }
}
