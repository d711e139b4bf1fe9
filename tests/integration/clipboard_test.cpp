// Clipboard text between hosted pages and other X11 clients (xclip) on the CLIPBOARD selection.
#include <gtest/gtest.h>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

nlohmann::json read_text(WebKitWebView* view) {
  return call_from_page(view, "plugin:clipboard-manager|read_text");
}

std::string xclip_reads() {
  return run_tool({"xclip", "-selection", "clipboard", "-o"}).out;
}

}  // namespace

TEST(Online, ClipboardTextGoesBothWaysWithOtherX11Clients) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(go(view, "https://zentrope.app/studio"));

  // Nobody owns the clipboard yet.
  EXPECT_EQ(read_text(view), resolved(""));

  const std::string written = "Mix – take 3 ✓ 日本語 \"quoted\" $(id)\nsecond line";
  EXPECT_EQ(
      eval_json(view, "__SHELL__.clipboard.writeText(" + nlohmann::json(written).dump() + ")"),
      nullptr);
  EXPECT_EQ(xclip_reads(), written);
  // Still there for a second reader: the client keeps serving it.
  EXPECT_EQ(xclip_reads(), written);
  EXPECT_EQ(read_text(view), resolved(written));

  const std::string set_elsewhere = "Über die Brücke 🎵";
  ASSERT_EQ(run_tool({"xclip", "-selection", "clipboard", "-i"}, set_elsewhere, false).status, 0);
  EXPECT_TRUE(spin_until([&] { return read_text(view) == resolved(set_elsewhere); }));

  // An owner that offers no text (an image) reads as "".
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  ASSERT_EQ(
      run_tool({"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, png, false).status,
      0);
  EXPECT_TRUE(spin_until([&] { return read_text(view) == resolved(""); }));

  EXPECT_EQ(call_from_page(view, "plugin:clipboard-manager|write_text", "{text: 5}"),
            rejected("invalid args `text` for command `write_text`: invalid type: integer `5`, "
                     "expected a string"));
}
