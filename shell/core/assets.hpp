// Built-in page files, stored Brotli-compressed in read-only data and made plain only when served.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// The type a file is served as, from its name's extension; unknown types are plain bytes.
std::string_view mime_type_for_path(std::string_view path);

// Decompresses one complete Brotli stream; a corrupt, truncated or over-long stream gives nothing.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

class AssetTable {
 public:
  // Content-security-policy hashes of inline scripts and styles: for every page, and page by page.
  using CspHashes = std::vector<std::string>;
  using PageCspHashes = std::map<std::string, CspHashes, std::less<>>;

  // Adds or replaces a file. `brotli_stream` is not copied: it must outlive the table, which it
  // does when it lives in read-only data.
  void add(std::string path, std::span<const std::uint8_t> brotli_stream);

  // The plain bytes stored under exactly `path` (whole, case-sensitive, leading "/" included),
  // or nothing if there is no such file or its stream is corrupt.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view path) const;

  // What the local origin answers for a request path: the empty path stands for "index.html",
  // a missing leading "/" is supplied, and the first file found among the path itself, the path
  // with ".html", the path's "index.html" and the root "/index.html" is served.
  std::optional<ServedAsset> serve(std::string_view path) const;

  const CspHashes& global_csp_hashes() const { return global_csp_hashes_; }
  const PageCspHashes& page_csp_hashes() const { return page_csp_hashes_; }

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> files_;
  CspHashes global_csp_hashes_;
  PageCspHashes page_csp_hashes_;
};

}  // namespace shell
