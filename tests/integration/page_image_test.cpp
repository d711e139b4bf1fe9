// Images that a hosted page makes, in a real web view: from pixels, from encoded bytes and from a
// file in the client's resource folder, their size and exact pixels, the refusal of broken and
// oversized images, and images as menu-item icons on the real widgets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "shell/platform/window_menu_bar.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/test_images.hpp"

using namespace testing_support;

namespace {

constexpr const char* kPage = "https://zentrope.app/page";

// The order of the members matters: the folder must exist before `app` is launched with its path,
// and, as members are destroyed in reverse, it is removed only after the app is gone.
struct Client {
  TempDir resources;
  shell::App app = launch_client(definition(resources));
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);

  // Static because it runs while the members are still being set up; it uses nothing but the
  // folder it is given.
  static shell::AppDefinition definition(const TempDir& dir) {
    shell::AppDefinition def = client_definition();
    def.resource_dir = dir.path().string();
    return def;
  }
  nlohmann::json eval(const std::string& script) { return page_value(view, script); }
  // {ok, value} of a page expression that yields a promise.
  nlohmann::json outcome(const std::string& promise) {
    // Both outcomes are turned into a plain object, so a rejection comes back as data that a test
    // can compare and does not count as a failed evaluation.
    return eval("(" + promise +
                ").then(v => ({ok: true, value: v}), e => ({ok: false, value: e}))");
  }
};

// The bytes are written out as numbers: {1, 255} becomes new Uint8Array([1,255]).
std::string js_bytes(const std::vector<std::uint8_t>& bytes) {
  return "new Uint8Array(" + nlohmann::json(bytes).dump() + ")";
}

// Creates the folders on the way, so "icons/pattern.png" needs no preparation. The stream closes
// on return, which means the file is complete before a page can ask for it.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// What the page learns of an image: its size and its pixels.
std::string size_and_pixels(const std::string& image) {
  // `image` is an expression for a promise of an image. Array.from makes a plain list of the typed
  // array, so the result compares equal to a JSON list of the C++ bytes.
  return "(" + image +
         ").then(async i => ({size: await i.size(), rgba: Array.from(await i.rgba())}))";
}

}  // namespace

TEST(OnlineImages, ImagesFromPixelsBytesAndAFileReportTheirSizeAndExactPixels) {
  Client c;
  // Unequal sides, so that swapping width and height would be noticed. The pattern is 7 x 5 x 4 =
  // 140 bytes.
  auto pixels = test_pattern(7, 5);
  write_file(c.resources.path() / "icons" / "pattern.png", encode_image(pixels, 7, 5, "png"));
  webkit_web_view_load_uri(c.view, kPage);
  ASSERT_TRUE(wait_for_page(c.view, kPage));
  // Shared by the routes below: PNG loses nothing, so pixels that went through an encoded file
  // must equal those handed over directly.
  nlohmann::json expected{{"size", {{"width", 7}, {"height", 5}}}, {"rgba", pixels}};

  EXPECT_EQ(c.eval(size_and_pixels("__SHELL__.image.new(" + js_bytes(pixels) + ", 7, 5)")),
            expected);
  EXPECT_EQ(c.eval(size_and_pixels("__SHELL__.image.fromBytes(" +
                                   js_bytes(encode_image(pixels, 7, 5, "png")) + ")")),
            expected);
  EXPECT_EQ(c.eval(size_and_pixels("__SHELL__.image.fromPath('icons/pattern.png')")), expected);
  // Pixels and bytes as lists of numbers, for pages that call the commands themselves.
  EXPECT_EQ(c.eval("__SHELL__.invoke('plugin:image|new', {rgba: " + nlohmann::json(pixels).dump() +
                   ", width: 7, height: 5}).then(rid => __SHELL__.invoke('plugin:image|rgba', "
                   "{rid})).then(b64 => Array.from(atob(b64), ch => ch.charCodeAt(0)))"),
            expected["rgba"]);
  EXPECT_EQ(c.eval("__SHELL__.invoke('plugin:image|from_bytes', {bytes: " +
                   nlohmann::json(encode_image(pixels, 7, 5, "png")).dump() +
                   "}).then(rid => __SHELL__.invoke('plugin:image|size', {rid}))"),
            expected["size"]);
  // JPEG is lossy, so only the size can be expected to match.
  EXPECT_EQ(c.eval("__SHELL__.image.fromBytes(" + js_bytes(encode_image(pixels, 7, 5, "jpeg")) +
                   ").then(i => i.size())"),
            expected["size"]);
  // The parentheses around the expected value are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(
      c.eval("__SHELL__.image.fromBytes(" +
             js_bytes(encode_image(test_pattern(16, 16), 16, 16, "ico")) + ").then(i => i.size())"),
      (nlohmann::json{{"width", 16}, {"height", 16}}));
}

TEST(OnlineImages, BrokenForeignOversizedAndOutOfPlaceImagesAreErrorsAndTheClientCarriesOn) {
  Client c;
  auto png = encode_image(test_pattern(16, 16), 16, 16, "png");
  // The first half keeps the PNG signature, so the data is recognised as PNG and fails only later,
  // when it runs out.
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  // The name says PNG and the content does not; the error expected below shows that the content
  // decides.
  write_file(c.resources.path() / "notes.png", {'n', 'o', 't', 'e', 's'});
  webkit_web_view_load_uri(c.view, kPage);
  ASSERT_TRUE(wait_for_page(c.view, kPage));
  // Both limits count: 4096x1024 is exactly 4194304 pixels and meets them, while 4096x4096 keeps
  // to the sides but has four times too many pixels.
  const std::string too_large =
      "an image of 100000x100000 is too large: at most 4096 pixels a side and 4194304 pixels in "
      "all";
  // The call with an empty `rgba` and huge sides expects the size error, so the size is checked
  // before the number of bytes. 'AAAA' is valid base64 for 3 bytes, one short of a single pixel.
  // "closed" is a marker for the loop below, not a full message.
  struct Case {
    std::string call;
    std::string error;
  } cases[] = {
      {"__SHELL__.image.fromBytes(" + js_bytes(truncated) + ")",
       "not a valid PNG image: the data ends early"},
      {"__SHELL__.image.fromBytes(" + js_bytes(png_claiming(100000, 100000)) + ")", too_large},
      {"__SHELL__.image.fromBytes(new TextEncoder().encode('<svg/>'))",
       "the data is not a PNG, JPEG or ICO image"},
      {"__SHELL__.image.new(new Uint8Array(10), 2, 2)",
       "invalid args `rgba` for command `new`: expected 16 bytes (width x height x 4), got 10"},
      {"__SHELL__.invoke('plugin:image|new', {rgba: [], width: 100000, height: 100000})",
       too_large},
      {"__SHELL__.invoke('plugin:image|new', {rgba: [1, 2, 3, 256], width: 1, height: 1})",
       "invalid args `rgba` for command `new`: invalid type: integer `256`, expected a byte (an "
       "integer from 0 to 255)"},
      {"__SHELL__.invoke('plugin:image|new', {rgba: 'AAAA!AAA', width: 1, height: 1})",
       "invalid args `rgba` for command `new`: the text is not base64"},
      {"__SHELL__.invoke('plugin:image|new', {rgba: 'AAAA', width: 1, height: 1})",
       "invalid args `rgba` for command `new`: expected 4 bytes (width x height x 4), got 3"},
      {"__SHELL__.image.fromPath('../page_image_test.cpp')",
       "the image path ../page_image_test.cpp leaves the resource folder"},
      {"__SHELL__.image.fromPath('/etc/passwd')",
       "the image path /etc/passwd is not relative to the resource folder"},
      {"__SHELL__.image.fromPath('missing.png')", "no image file at missing.png"},
      {"__SHELL__.image.fromPath('notes.png')",
       "notes.png: the data is not a PNG, JPEG or ICO image"},
      {"__SHELL__.image.new(new Uint8Array(4), 1, 1).then(i => i.close().then(() => i.size()))",
       "closed"},
  };
  for (const Case& k : cases) {
    auto got = c.outcome(k.call);
    EXPECT_EQ(got["ok"], false) << k.call;
    // If the value is not a string, the whole outcome is used as the text, so the failure message
    // shows what came back.
    std::string error = got["value"].is_string() ? got["value"].get<std::string>() : got.dump();
    // The real message contains the image's id, which is not known when the table is written, so
    // only its ending is looked for.
    if (k.error == "closed") {
      EXPECT_NE(error.find(" is closed"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, k.error) << k.call;
    }
  }
  // An ordinary call must still be answered after all these failures.
  EXPECT_EQ(c.eval("__SHELL__.app.getName()"), "Zentrope");
}

// Eight images of 2048 x 2048 x 4 bytes, 16 MiB each, come to exactly 128 MiB and are allowed; the
// ninth goes over and is refused until one is closed.
TEST(OnlineImages, ThePagesOpenImagesTogetherStayWithinTheirBudget) {
  Client c;
  // Small files that each decode to 16 MiB of pixels.
  std::vector<std::uint8_t> blank(2048 * 2048 * 4, 0);
  auto large = encode_image(blank, 2048, 2048, "png");
  blank = {};
  webkit_web_view_load_uri(c.view, kPage);
  ASSERT_TRUE(wait_for_page(c.view, kPage));
  // The comma expression returns 0, so the large array stays in the page and is not sent back as
  // the result.
  ASSERT_TRUE(c.eval("(window.__large = " + js_bytes(large) + ", 0)") == 0);
  // `__last` is replaced only when decoding succeeds. The earlier images lose their variable but
  // are never closed, so they go on counting against the budget.
  auto decode = [&] {
    return c.outcome("__SHELL__.image.fromBytes(__large).then(i => (window.__last = i, i.rid))");
  };
  for (int i = 0; i < 8; ++i) ASSERT_EQ(decode()["ok"], true) << i;
  EXPECT_EQ(decode(), (nlohmann::json{{"ok", false},
                                      {"value",
                                       "the open images of this window would take more than 128 "
                                       "MiB; close some first"}}));
  // The refused ninth call left `__last` at the eighth image, so this gives back 16 MiB, just
  // enough for one more.
  ASSERT_EQ(c.eval("__last.close()"), nullptr);
  EXPECT_EQ(decode()["ok"], true);
}

TEST(OnlineImages, ImagesBecomeMenuItemIconsOnTheWidgets) {
  Client c;
  webkit_web_view_load_uri(c.view, kPage);
  ASSERT_TRUE(wait_for_page(c.view, kPage));
  auto small = test_pattern(8, 6);
  // The small image and the item are kept on `window` because later evaluations use them again.
  // The big image is closed before the widgets are looked at, so the icon must not depend on it.
  ASSERT_EQ(
      c.eval(
          "(async () => {"
          " const big = await __SHELL__.image.new(new Uint8Array(64 * 32 * 4).fill(200), 64, 32);"
          " window.__small = await __SHELL__.image.new(" +
          js_bytes(small) +
          ", 8, 6);"
          " const menu = await __SHELL__.menu.new({items: [{kind: 'Submenu', text: 'S',"
          "   items: [{kind: 'Icon', text: 'Export', icon: big}]}]});"
          " await menu.setAsWindowMenu();"
          " window.__icon = (await (await menu.items())[0].items())[0];"
          " await big.close();"  // the item keeps its own copy
          " return window.__icon.kind; })()"),
      "Icon");
  GtkWidget* bar = shell::window_menu_bar(*c.main.core());
  ASSERT_NE(bar, nullptr);
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(
      static_cast<GtkWidget*>(g_list_nth_data(gtk_container_get_children(GTK_CONTAINER(bar)), 0))));
  GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
  GtkWidget* item = static_cast<GtkWidget*>(items->data);
  // Frees only the list; the widgets in it belong to the container and stay valid.
  g_list_free(items);
  GtkImage* image = nullptr;
  GtkWidget* label = nullptr;
  GList* parts = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(item))));
  // Picks the parts by their type, so the test does not depend on whether the icon or the text
  // comes first in the box.
  for (GList* node = parts; node != nullptr; node = node->next) {
    if (GTK_IS_IMAGE(node->data)) image = GTK_IMAGE(node->data);
    if (GTK_IS_LABEL(node->data)) label = GTK_WIDGET(node->data);
  }
  g_list_free(parts);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Export");
  // At menu size, proportions kept.
  GdkPixbuf* shown = gtk_image_get_pixbuf(image);
  ASSERT_NE(shown, nullptr);
  // 64x32 is scaled down by four to 16x8, so the longer side ends at 16.
  EXPECT_EQ(gdk_pixbuf_get_width(shown), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(shown), 8);

  // A small icon shows as it is.
  ASSERT_EQ(c.eval("__icon.setIcon(__small)"), nullptr);
  // Fetched again because the earlier pointer was the old picture; the GtkImage itself is expected
  // to be the same widget with new content.
  shown = gtk_image_get_pixbuf(image);
  ASSERT_NE(shown, nullptr);
  // Assertions, because the loop below reads 6 rows of 8 pixels and must not run on a picture of
  // another size.
  ASSERT_EQ(gdk_pixbuf_get_width(shown), 8);
  ASSERT_EQ(gdk_pixbuf_get_height(shown), 6);
  std::vector<std::uint8_t> got;
  const guint8* px = gdk_pixbuf_read_pixels(shown);
  // Copied row by row, since a row in memory may be longer than its 8 x 4 = 32 bytes of pixels;
  // the padding must not get into the comparison.
  for (int y = 0; y < 6; ++y) {
    const guint8* row = px + y * gdk_pixbuf_get_rowstride(shown);
    got.insert(got.end(), row, row + 8 * 4);
  }
  EXPECT_EQ(got, small);

  ASSERT_EQ(c.eval("__icon.setIcon(null)"), nullptr);
  // Taking the icon away empties the image widget, which stays in the item.
  EXPECT_EQ(gtk_image_get_storage_type(image), GTK_IMAGE_EMPTY);
  // The item is passed as its own icon: a real, open resource of the wrong kind. Its id is asked
  // for at run time to build the expected message.
  EXPECT_EQ(
      c.outcome("__icon.setIcon(__icon)")["value"],
      "resource " + std::to_string(c.eval("__icon.rid").get<int>()) + " (Icon) is not an image");
}
