/*
 * Checks the start page that is built into the program, both as stored bytes and as answers to
 * requests. The tests fetch the page through one helper, which returns an empty string when the
 * table has no index entry, so the text checks first assert that it is not empty. The last two
 * tests separate exact lookup from serving, which falls back to the page.
 */
#include "app-shell/start_page_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zentrope_desktop_lib::app_shell::start_page_assets;

std::string plain_page() {
  const auto bytes = start_page_assets().lookup("/index.html");
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

std::string lower_case(std::string text) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF.
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(StartPage, IsAsciiTextWithLineFeedsOnly) {
  const std::string page = plain_page();
  ASSERT_FALSE(page.empty());
  EXPECT_TRUE(page.starts_with("<!doctype html>\n"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_TRUE(std::ranges::all_of(page, [](char c) {
    // Where char is signed, a byte such as 0xC3 would be negative. As unsigned it is 195 and fails
    // the upper bound, while tab and carriage return fail the lower one.
    const auto u = static_cast<unsigned char>(c);
    return u == '\n' || (u >= 0x20 && u < 0x7f);
  })) << "only printable ASCII and line feeds";
}

// What the page does is driven in a real web view; here only that the build embeds the page file
// whole and the table gives it back byte for byte.
TEST(StartPage, StoredPageDecompressesToTheSourceFile) {
  std::ifstream in(std::filesystem::path(ZENTROPE_SOURCE_DIR) / "app-shell" / "index.html",
                   std::ios::binary);
  ASSERT_TRUE(in.is_open());
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(plain_page(), source);
}

TEST(StartPage, CarriesNoContentSecurityPolicy) {
  EXPECT_EQ(lower_case(plain_page()).find("content-security-policy"), std::string::npos);
  const auto table = start_page_assets();
  EXPECT_TRUE(table.global_csp_hashes().empty());
  EXPECT_TRUE(table.page_csp_hashes().empty());
}

TEST(StartPage, LookupFindsOnlyTheExactIndexKey) {
  const auto table = start_page_assets();
  // Each miss is a near relative of the key: no leading slash, other case, or a trailing slash.
  for (std::string_view miss :
       {"", "/", "/favicon.ico", "/index", "/INDEX.HTML", "index.html", "/index.html/"}) {
    EXPECT_EQ(table.lookup(miss), std::nullopt) << miss;
  }
}

TEST(StartPage, EveryLocalPathIsAnsweredWithThePage) {
  const std::string page = plain_page();
  const auto table = start_page_assets();
  for (std::string_view request :
       {"", "/", "index.html", "/index.html", "/index", "/favicon.ico", "/start", "/a/b/c.js"}) {
    const auto served = table.serve(request);
    ASSERT_TRUE(served.has_value()) << request;
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), page) << request;
    EXPECT_EQ(served->mime_type, "text/html") << request;
  }
}

}  // namespace
