/*
 * Checks that json_text writes compact JSON and that a lone 0xE9 byte, invalid as UTF-8, becomes
 * U+FFFD.
 */
#include "shell/core/json_text.hpp"

#include <gtest/gtest.h>

TEST(JsonText, BytesThatAreNotTextBecomeReplacementCharactersInsteadOfThrowing) {
  nlohmann::json value = {{"path", std::string("/tmp/caf\xe9")}};
  EXPECT_EQ(shell::json_text(value), "{\"path\":\"/tmp/caf\xef\xbf\xbd\"}");
  EXPECT_EQ(shell::json_text("plain"), "\"plain\"");
}
