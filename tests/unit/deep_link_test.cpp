#include "src/lib/deep_link.hpp"

#include <gtest/gtest.h>

using zentrope_desktop_lib::deep_link_event_links;
using zentrope_desktop_lib::deep_link_path;
using zentrope_desktop_lib::deep_link_script;

namespace {

struct LinkCase {
  std::string text;
  std::optional<std::string> path;
};

std::vector<LinkCase> link_cases() {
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
    SCOPED_TRACE(c.text.substr(0, 40));
    auto path = deep_link_path(c.text);
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(*path, *c.path);
    }
  }
}

TEST(DeepLinkUrl, ScriptNavigatesOnTheServiceOrigin) {
  EXPECT_EQ(deep_link_script("/studio?x=1#top"),
            "window.location.assign('https://zentrope.app/studio?x=1#top')");
}

TEST(DeepLinkEvent, PayloadIsTakenWholeOrNotAtAll) {
  using Links = std::vector<std::string>;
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
