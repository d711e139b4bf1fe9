/*
 * These tests compress small texts with Brotli, register them in an AssetTable and check what
 * comes back decompressed. lookup takes an exact key, while serve tries a series of fallbacks and
 * also reports a MIME type. Streams must outlive the table that refers to them, so each test keeps
 * them in local variables or in the fixture. Damaged streams and the extension rules are covered
 * separately.
 */
#include "shell/core/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The buffer starts at the encoder's upper bound for this input. size goes in as the capacity and
// comes back as the length written, and the final resize cuts the unused tail, which would
// otherwise count as trailing bytes.
Bytes compress(std::string_view text) {
  Bytes out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
  // EXPECT is used because ASSERT returns without a value and so cannot compile in a function that
  // returns Bytes.
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_GENERIC, text.size(), in, &size, out.data()));
  out.resize(size);
  return out;
}

// The table refers to its streams without copying them, so the fixture owns them.
class SiteTable : public ::testing::Test {
 protected:
  void add(std::string path, std::string_view content) {
    // The stream is stored first, so the table is given the fixture's lasting copy and not the
    // temporary.
    streams_.push_back(compress(content));
    table_.add(std::move(path), streams_.back());
  }

  void SetUp() override {
    // Room for 8 entries keeps the five vectors in place while more are added. Adding more than 8
    // files needs a larger number here, or the vectors would be relocated while the table refers
    // to them.
    streams_.reserve(8);
    add("/index.html", "root");
    add("/about.html", "about");
    add("/docs/index.html", "docs");
    add("/app.js", "script");
    add("/docs/guide", "guide without extension");
  }

  // Declared before table_, so it is destroyed after it.
  std::vector<Bytes> streams_;
  shell::AssetTable table_;
};

// The misses are forms that serve would resolve; lookup adds no slash, extension or index name and
// does not fold case.
TEST_F(SiteTable, LookupMatchesWholeCaseSensitiveKeysOnly) {
  EXPECT_EQ(table_.lookup("/about.html"), bytes_of("about"));
  for (std::string_view miss : {"", "/", "/about", "about.html", "/About.html", "/about.html/",
                                "/docs", "/docs/", "docs/index.html"}) {
    EXPECT_EQ(table_.lookup(miss), std::nullopt) << miss;
  }
}

TEST_F(SiteTable, ServeTriesThePathThenHtmlThenIndexThenRoot) {
  struct Case {
    std::string_view request;
    std::string_view content;
    std::string_view mime_type;
  };
  // For "/docs" the tries are "/docs", "/docs.html" and then "/docs/index.html", which exists.
  // "/app" does not find "/app.js" and ends at the root page. The MIME type follows the file
  // found, not the request: "/about" is HTML, while "/docs/guide" has no extension and gets the
  // generic type.
  for (const auto& c : {
           Case{"", "root", "text/html"},
           Case{"/", "root", "text/html"},
           Case{"index.html", "root", "text/html"},
           Case{"/about", "about", "text/html"},
           Case{"about", "about", "text/html"},
           Case{"/about.html", "about", "text/html"},
           Case{"/docs", "docs", "text/html"},
           Case{"/docs/", "docs", "text/html"},
           Case{"/docs/guide", "guide without extension", "application/octet-stream"},
           Case{"/app.js", "script", "text/javascript"},
           Case{"/app", "root", "text/html"},
           Case{"/ABOUT", "root", "text/html"},
           Case{"/missing/deep/path.png", "root", "text/html"},
       }) {
    const auto served = table_.serve(c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->bytes, bytes_of(c.content)) << c.request;
    EXPECT_EQ(served->mime_type, c.mime_type) << c.request;
  }
}

// The root page is the last fallback, so without one an unknown path yields nothing, though
// "/about" still finds its HTML file.
TEST(AssetTable, WithoutRootIndexUnknownPathsAreNotFound) {
  const Bytes stream = compress("about");
  shell::AssetTable table;
  table.add("/about.html", stream);
  for (std::string_view request : {"", "/", "/index.html", "/favicon.ico", "/other"}) {
    EXPECT_EQ(table.serve(request), std::nullopt) << request;
  }
  EXPECT_TRUE(table.serve("/about").has_value());
}

// A stream has to decode completely and end exactly where its data ends: half a stream and one
// with a single extra byte are both rejected.
TEST(AssetTable, CorruptStreamsGiveNothing) {
  Bytes truncated = compress("a page long enough to need more than a handful of bytes");
  truncated.resize(truncated.size() / 2);
  Bytes trailing = compress("page");
  trailing.push_back(0x00);
  struct Case {
    std::string_view name;
    Bytes stream;
  };
  for (const auto& c : {
           Case{"empty", {}},
           Case{"not brotli", bytes_of("<!doctype html>")},
           Case{"truncated", truncated},
           Case{"trailing byte", trailing},
           Case{"reserved window bits", {0x11, 0xff, 0xff, 0xff}},
       }) {
    shell::AssetTable table;
    table.add("/index.html", c.stream);
    EXPECT_EQ(table.lookup("/index.html"), std::nullopt) << c.name;
    EXPECT_EQ(table.serve("/index.html"), std::nullopt) << c.name;
    // An unknown path falls back to the root page, which is the damaged entry here, so the
    // fallback has to give nothing as well.
    EXPECT_EQ(table.serve("/elsewhere"), std::nullopt) << c.name;
  }
}

TEST(AssetTable, AddReplacesAnEntry) {
  const Bytes first = compress("first");
  const Bytes second = compress("second");
  shell::AssetTable table;
  table.add("/index.html", first);
  table.add("/index.html", second);
  EXPECT_EQ(table.lookup("/index.html"), bytes_of("second"));
}

// Only the text after the last dot of the last segment counts, without regard to case.
// "/archive.tar.gz" is judged by "gz" alone, and the dot in "/v1.2/readme" belongs to a directory,
// so both get the generic type, as does a name ending in a dot.
TEST(MimeTypeForPath, FollowsTheExtensionOfTheLastSegment) {
  struct Case {
    std::string_view path;
    std::string_view mime_type;
  };
  for (const auto& c : {
           Case{"/index.html", "text/html"},
           Case{"/INDEX.HTM", "text/html"},
           Case{"/a/b/style.css", "text/css"},
           Case{"/module.mjs", "text/javascript"},
           Case{"/data.json", "application/json"},
           Case{"/logo.svg", "image/svg+xml"},
           Case{"/icon.png", "image/png"},
           Case{"/favicon.ico", "image/vnd.microsoft.icon"},
           Case{"/archive.tar.gz", "application/octet-stream"},
           Case{"/v1.2/readme", "application/octet-stream"},
           Case{"/trailing.", "application/octet-stream"},
           Case{"", "application/octet-stream"},
       }) {
    EXPECT_EQ(shell::mime_type_for_path(c.path), c.mime_type) << c.path;
  }
}

}  // namespace
