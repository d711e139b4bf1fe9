/*
 * Checks how open, save and message calls from a page are read into requests, and how a filter's
 * extensions become file patterns. A test wraps JSON in a call, hands it to one reader and
 * compares either the fields or the exact error text. The helper leaves the call's name unset, so
 * the command named in an error comes from the reader that was used.
 */
#include "shell/core/dialog_request.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

CommandCall call_with(nlohmann::json payload) {
  CommandCall call;
  call.payload = std::move(payload);
  return call;
}

TEST(DialogRequest, ExtensionsBecomeCaseInsensitivePatterns) {
  EXPECT_EQ(extension_pattern("png"), "*.[pP][nN][gG]");
  // A leading dot is dropped and a digit stays single, since only letters have two cases.
  EXPECT_EQ(extension_pattern(".MP4"), "*.[mM][pP]4");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("*"), "*");
  // A refused extension yields no pattern. The star is accepted alone, meaning any file, but not
  // inside a longer extension.
  for (const char* bad : {"", ".", "a*", "p?g", "[ab]", "../x", "a\\b"}) {
    EXPECT_EQ(extension_pattern(bad), std::nullopt) << bad;
  }
}

TEST(DialogRequest, ReadsOpenAndSaveOptions) {
  auto open = read_open_request(call_with(
      {{"options",
        {{"title", "Import"},
         {"defaultPath", "/home/u/Music"},
         {"multiple", true},
         {"filters",
          {{{"name", "MIDI"}, {"extensions", {"mid", "midi"}}}, {{"extensions", {"wav"}}}}}}}}));
  ASSERT_TRUE(open) << open.error().message;
  EXPECT_EQ(open.value().title, "Import");
  EXPECT_EQ(open.value().default_path, "/home/u/Music");
  EXPECT_TRUE(open.value().multiple);
  EXPECT_FALSE(open.value().directory);
  ASSERT_EQ(open.value().filters.size(), 2u);
  EXPECT_EQ(open.value().filters[0].name, "MIDI");
  EXPECT_EQ(open.value().filters[0].patterns,
            (std::vector<std::string>{"*.[mM][iI][dD]", "*.[mM][iI][dD][iI]"}));
  // This filter gave no name, so its pattern serves as one.
  EXPECT_EQ(open.value().filters[1].name, "*.[wW][aA][vV]");

  // No options at all is a plain chooser; save takes no "multiple".
  EXPECT_TRUE(read_open_request(call_with(nlohmann::json::object())));
  // The value is a string, not a boolean, and the call still succeeds, which shows that save
  // leaves the member unread.
  auto save = read_save_request(call_with({{"options", {{"multiple", "ignored"}}}}));
  ASSERT_TRUE(save);
  EXPECT_FALSE(save.value().multiple);
}

TEST(DialogRequest, ArgumentErrorsUseTheBridgesTexts) {
  // Errors name the nested member alone, "title" and not "options.title". The path with a NUL
  // needs its explicit length of 8, as a plain literal would end at the NUL and lose the "b".
  struct Case {
    nlohmann::json payload;
    const char* error;
  } cases[] = {
      {{{"options", 3}},
       "invalid args `options` for command `open`: invalid type: integer `3`, expected a map"},
      {{{"options", {{"title", false}}}},
       "invalid args `title` for command `open`: invalid type: boolean `false`, expected a "
       "string"},
      {{{"options", {{"defaultPath", std::string("/tmp/a\0b", 8)}}}},
       "invalid args `defaultPath` for command `open`: holds a NUL character"},
      {{{"options", {{"filters", {{{"name", "x"}}}}}}},
       "command open missing required key extensions"},
      {{{"options", {{"filters", {{{"extensions", nlohmann::json::array()}}}}}}},
       "invalid args `filters` for command `open`: a filter names no extension"},
  };
  for (const Case& c : cases) {
    auto r = read_open_request(call_with(c.payload));
    ASSERT_FALSE(r) << c.payload;
    EXPECT_EQ(r.error().message, c.error);
  }
  CommandCall bytes;
  // An object may leave "options" out, but a bytes payload is not treated as an omission: it is
  // refused with that key in the text.
  bytes.payload = std::vector<std::uint8_t>{1, 2};
  EXPECT_EQ(read_save_request(bytes).error().message,
            "command save expected a value for key options but the IPC call used a bytes payload");
}

TEST(DialogRequest, ReadsMessages) {
  auto m = read_message_request(
      call_with({{"message", "Saved"}, {"kind", "error"}, {"okLabel", "Close"}}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m.value().message, "Saved");
  EXPECT_EQ(m.value().kind, MessageKind::Error);
  EXPECT_EQ(m.value().ok_label, "Close");
  EXPECT_EQ(m.value().title, std::nullopt);
  // A null kind falls back to Info, whereas an unknown word is an error. The match is
  // case-sensitive, so "Info" with a capital is refused.
  EXPECT_EQ(read_message_request(call_with({{"message", "x"}, {"kind", nullptr}})).value().kind,
            MessageKind::Info);
  EXPECT_EQ(read_message_request(call_with({{"message", "x"}, {"kind", "Info"}})).error().message,
            "invalid args `kind` for command `message`: unknown variant `Info`, expected one of "
            "`info`, `warning`, `error`");
}

}  // namespace
}  // namespace shell
