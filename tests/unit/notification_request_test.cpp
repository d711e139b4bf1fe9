/*
 * Checks how the options object of a page's notification call becomes a NotificationRequest or an
 * error message. Unknown keys and unusable icon names are passed over, whereas a missing title, a
 * wrong type, an oversized text or a schedule refuses the whole request. The errors name the
 * command and the offending key, and the tests compare them word for word.
 */
#include "shell/core/notification_request.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The options go in twice: directly as the value to read, and inside the call payload under the
// key that errors name when the options are not a map.
Result<NotificationRequest> read(const nlohmann::json& options) {
  CommandCall call;
  call.payload = nlohmann::json{{"options", options}};
  return read_notification_options(options, CommandArgs(call, "notify"), "options");
}

TEST(NotificationRequest, ReadsTheOptionsAPageSends) {
  auto r = read({{"title", "Export"},
                 {"body", "Done"},
                 {"id", 7},
                 {"silent", true},
                 {"icon", "dialog-information"},
                 {"tag", "ignored"},
                 {"largeBody", "ignored"}});
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r.value().title, "Export");
  EXPECT_EQ(r.value().body, "Done");
  EXPECT_EQ(r.value().id, 7);
  EXPECT_TRUE(r.value().silent);
  EXPECT_EQ(r.value().icon, "dialog-information");
}

TEST(NotificationRequest, IconsAreThemeNamesOnly) {
  for (const char* name : {"dialog-information", "zentrope-desktop", "audio_x.generic", "a1"}) {
    EXPECT_TRUE(is_theme_icon_name(name)) << name;
  }
  // An unusable name drops just the icon. The request itself still succeeds, as value() is read
  // here without a check. Paths, URLs, leading dots or dashes, spaces and non-ASCII letters are
  // refused.
  for (const char* bad : {"", "/etc/passwd", "../icon", ".hidden", "-x", "file:///x.png",
                          "https://evil.example/x.png", "a b", "ä"}) {
    EXPECT_FALSE(is_theme_icon_name(bad)) << bad;
    EXPECT_EQ(read({{"title", "t"}, {"icon", bad}}).value().icon, std::nullopt) << bad;
  }
  // All 256 characters are allowed ones, so this fails on length alone.
  EXPECT_FALSE(is_theme_icon_name(std::string(256, 'a')));
}

TEST(NotificationRequest, RefusesWhatCannotBeShownAsAsked) {
  // The first row passes a bare string in place of the options map. The id 4294967296 is 2^32, one
  // past the largest unsigned 32-bit value, and 1.5 is refused instead of being truncated. The
  // last two rows exceed their limits by one byte.
  struct Case {
    nlohmann::json options;
    std::string error;
  } cases[] = {
      {"title",
       "invalid args `options` for command `notify`: invalid type: string \"title\", "
       "expected a map"},
      {{{"body", "b"}}, "command notify missing required key title"},
      {{{"title", 1}},
       "invalid args `title` for command `notify`: invalid type: integer `1`, expected a string"},
      {{{"title", "t"}, {"id", 4294967296LL}},
       "invalid args `id` for command `notify`: out of the range of a 32-bit integer"},
      {{{"title", "t"}, {"id", 1.5}},
       "invalid args `id` for command `notify`: invalid type: floating point `1.5`, expected i64"},
      {{{"title", "t"}, {"schedule", {{"at", 1}}}},
       "invalid args `schedule` for command `notify`: scheduled notifications are not available "
       "on this platform"},
      {{{"title", std::string(kMaxNotificationTitleBytes + 1, 't')}},
       "invalid args `title` for command `notify`: longer than 4096 bytes"},
      {{{"title", "t"}, {"body", std::string(kMaxNotificationBodyBytes + 1, 'b')}},
       "invalid args `body` for command `notify`: longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    auto r = read(c.options);
    // The dump is cut to 80 characters because the body row alone is over 64 KiB.
    ASSERT_FALSE(r) << c.options.dump().substr(0, 80);
    EXPECT_EQ(r.error().message, c.error);
  }
  // A title of exactly the maximum length is accepted, so the limit is inclusive.
  EXPECT_TRUE(read({{"title", std::string(kMaxNotificationTitleBytes, 't')}}));
}

}  // namespace
}  // namespace shell
