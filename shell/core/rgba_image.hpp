// Images that pages hand the shell (menu-item and tray icons): non-premultiplied
// RGBA rows, with the limits that keep a page from making the client allocate without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/core/result.hpp"

namespace shell {

// At most 4096 pixels a side and 16 MiB of pixels (2048 x 2048) per image, checked before any
// pixel memory is taken; encoded input of at most 32 MiB. Icons need far less; the bound keeps
// what one call can make the client hold (pixels, and their text on the way to the page) small.
inline constexpr std::uint64_t kMaxImageSide = 4096;
inline constexpr std::uint64_t kMaxImagePixels = 2048ULL * 2048ULL;
inline constexpr std::size_t kMaxEncodedImageBytes = 32U << 20U;

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Whether an image of this size may be made; the error names the size and the limit.
Result<void> check_image_size(std::uint64_t width, std::uint64_t height);

// An image from its pixels; the byte count must match the size exactly.
Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                  std::uint64_t height);

// The encoded formats pages may hand over, told apart by their first bytes.
enum class ImageFormat { Png, Jpeg, Ico };
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);
std::string_view image_format_name(ImageFormat format);

// Whether the data runs to the format's end (a PNG's IEND chunk, a JPEG's end-of-image marker
// after its scans, every image an ICO's directory lists): decoders hand back what they got of a
// cut-off file without a word.
bool image_data_complete(ImageFormat format, std::span<const std::uint8_t> bytes);

}  // namespace shell
