/*
 * Turns compressed in-memory files into answers for page requests. AssetTable maps path strings to
 * Brotli streams; serve picks one stored path, lookup finds its stream, brotli_decompress expands
 * it, and mime_type_for_path names the type. Keys need their leading "/" for serve to find them,
 * because it adds one to requests that lack it. Nothing expanded is cached, so each successful
 * request decompresses again into a fresh buffer.
 */
#include "shell/core/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace shell {
namespace {

// Built-in files are small pages and images; the cap keeps a damaged stream that claims to expand
// without end from exhausting memory.
constexpr std::size_t kMaxPlainSize = std::size_t{64} << 20;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

struct MimeType {
  std::string_view extension;
  std::string_view type;
};

// Extensions must be written in lower case here, since only the requested name is folded before
// the comparison.
constexpr std::array kMimeTypes{
    MimeType{"html", "text/html"},
    MimeType{"htm", "text/html"},
    MimeType{"css", "text/css"},
    MimeType{"js", "text/javascript"},
    MimeType{"mjs", "text/javascript"},
    MimeType{"json", "application/json"},
    MimeType{"svg", "image/svg+xml"},
    MimeType{"png", "image/png"},
    MimeType{"ico", "image/vnd.microsoft.icon"},
    MimeType{"txt", "text/plain"},
    MimeType{"wasm", "application/wasm"},
    MimeType{"woff2", "font/woff2"},
};

// Lengths must agree too, so "htm" does not match "html".
bool equals_ascii_lowercase(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
  // Without a "/" find_last_of gives npos, and adding 1 wraps to 0, keeping the whole path.
  // Cutting the directories off first stops a dot in a folder name from counting: "/v1.js/readme"
  // has no extension.
  const auto name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos) {
    const auto extension = name.substr(dot + 1);
    for (const auto& entry : kMimeTypes) {
      if (equals_ascii_lowercase(extension, entry.extension)) return entry.type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  const Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> plain;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::array<std::uint8_t, 16384> chunk{};
  for (;;) {
    // The output window is reset each round, while next_in and available_in carry on where the
    // decoder stopped.
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    const auto produced = chunk.size() - available_out;
    // Checked before appending, so the buffer never passes the cap. The bytes are kept before the
    // result is examined because the last call can also produce some: 40000 plain bytes may arrive
    // as 16384, 16384 and 7232.
    if (plain.size() + produced > kMaxPlainSize) return std::nullopt;
    plain.insert(plain.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored entry is not what was compressed.
        if (available_in != 0) return std::nullopt;
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input is already given
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
    return std::nullopt;
  }
}

void AssetTable::add(std::string path, std::span<const std::uint8_t> brotli_stream) {
  files_.insert_or_assign(std::move(path), brotli_stream);
}

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return brotli_decompress(it->second);
}

std::optional<ServedAsset> AssetTable::serve(std::string_view path) const {
  std::string requested = path.empty() ? "index.html" : std::string(path);
  if (requested.front() != '/') requested.insert(requested.begin(), '/');

  // A directory path already ends in "/": its index is "index.html" directly below it.
  const std::string directory_index =
      requested + (requested.back() == '/' ? "index.html" : "/index.html");
  const std::array<std::string, 4> candidates{requested, requested + ".html", directory_index,
                                              "/index.html"};
  // "docs" tries "/docs", "/docs.html", "/docs/index.html", then "/index.html", so an unknown path
  // gets the root page if one is stored.
  for (const auto& candidate : candidates) {
    if (!files_.contains(candidate)) continue;
    auto bytes = lookup(candidate);
    // A stored but corrupt file ends the search; falling through would show another page in its
    // place.
    if (!bytes) return std::nullopt;
    // The type comes from the candidate found: "/docs" answered by "/docs.html" is text/html.
    return ServedAsset{std::move(*bytes), std::string(mime_type_for_path(candidate))};
  }
  return std::nullopt;
}

}  // namespace shell
