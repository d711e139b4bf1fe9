/*
 * Checks images before they are taken in. Raw pixels must pass the size limits and then an exact
 * byte count. Encoded data is recognised by its first bytes and then walked by a check for its
 * format, which follows the container's structure without decoding pixels. image_data_complete
 * expects the format that sniff_image_format gave for the same bytes, since the PNG and JPEG walks
 * step over the signature without looking at it.
 */
#include "shell/core/rgba_image.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace shell {

Result<void> check_image_size(std::uint64_t width, std::uint64_t height) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) return make_error("an image of " + size + " has no pixels");
  // The side limits are tested first, so the product is at most 4096 x 4096 and cannot wrap. 4096
  // x 1024 is exactly the pixel limit and passes; 4096 x 1025 does not.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return make_error("an image of " + size + " is too large: at most " +
                      std::to_string(kMaxImageSide) + " pixels a side and " +
                      std::to_string(kMaxImagePixels) + " pixels in all");
  }
  return {};
}

Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                  std::uint64_t height) {
  if (auto size = check_image_size(width, height); !size) return size.error();
  // The size check bounds this product and the narrowing casts below. A 2 x 3 image takes 24
  // bytes.
  std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected) {
    return make_error("an image of " + std::to_string(width) + "x" + std::to_string(height) +
                      " takes " + std::to_string(expected) + " RGBA bytes, not " +
                      std::to_string(rgba.size()));
  }
  return RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   std::move(rgba)};
}

namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
  // The length test has to come first, as std::equal reads N bytes of the input.
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::array<std::uint8_t, 3> kJpeg{0xff, 0xd8, 0xff};
  // Reserved 0, type 1 (icon, not cursor), then a non-zero image count.
  static constexpr std::array<std::uint8_t, 4> kIco{0, 0, 1, 0};
  if (starts_with(bytes, kPng)) return ImageFormat::Png;
  if (starts_with(bytes, kJpeg)) return ImageFormat::Jpeg;
  // The image count sits in bytes 4 and 5, so six bytes must be there before it is read.
  if (starts_with(bytes, kIco) && bytes.size() >= 6 && (bytes[4] != 0 || bytes[5] != 0)) {
    return ImageFormat::Ico;
  }
  return std::nullopt;
}

namespace {

std::uint32_t big_endian32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24U) | (std::uint32_t{b[at + 1]} << 16U) |
         (std::uint32_t{b[at + 2]} << 8U) | std::uint32_t{b[at + 3]};
}
std::uint32_t little_endian(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: the bytes 02 01 give 0x0102, which is 258.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8U) | b[at + static_cast<std::size_t>(i)];
  return v;
}

bool png_complete(std::span<const std::uint8_t> b) {
  // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data and
  // a 4-byte checksum, so 12 bytes plus the length: an IHDR with 13 data bytes at 8 ends at 33.
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    std::uint64_t length = big_endian32(b, at);
    std::uint64_t end = at + 12 + length;
    if (end > b.size()) return false;
    if (std::equal(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                   b.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND")) {
      return true;
    }
    at = static_cast<std::size_t>(end);
  }
  return false;
}

bool jpeg_complete(std::span<const std::uint8_t> b) {
  std::size_t at = 2;  // after the start-of-image marker
  bool scanned = false;
  while (at + 1 < b.size()) {
    if (b[at] != 0xff) return false;
    std::uint8_t marker = b[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    // The end marker counts only after a scan, so headers alone are not a complete image.
    if (marker == 0xd9) return scanned;                                  // end of image
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
    if (at + 2 > b.size()) return false;
    // The length includes its own two bytes, hence the minimum of 2 and the step from the length
    // field itself: a length of 16 moves at by 16.
    std::size_t length = (std::size_t{b[at]} << 8U) | b[at + 1];
    if (length < 2 || at + length > b.size()) return false;
    at += length;
    if (marker != 0xda) continue;
    // Entropy-coded data of a scan runs to the next marker that is not a stuffed zero or a
    // restart marker.
    scanned = true;
    while (at + 1 < b.size() &&
           !(b[at] == 0xff && b[at + 1] != 0 && !(b[at + 1] >= 0xd0 && b[at + 1] <= 0xd7))) {
      ++at;
    }
  }
  return false;
}

bool ico_complete(std::span<const std::uint8_t> b) {
  if (b.size() < 6) return false;
  std::uint32_t count = little_endian(b, 4, 2);
  // The header takes 6 bytes and each directory entry 16, so two images need 38 bytes before the
  // entries can be read.
  if (count == 0 || 6 + std::uint64_t{count} * 16 > b.size()) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = 6 + std::size_t{i} * 16;
    std::uint64_t size = little_endian(b, entry + 8, 4);
    std::uint64_t offset = little_endian(b, entry + 12, 4);
    // Both 32-bit fields are held in 64 bits, so their sum cannot wrap and slip under the size.
    if (size == 0 || offset + size > b.size()) return false;
  }
  return true;
}

}  // namespace

bool image_data_complete(ImageFormat format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case ImageFormat::Png:
      return png_complete(bytes);
    case ImageFormat::Jpeg:
      return jpeg_complete(bytes);
    case ImageFormat::Ico:
      return ico_complete(bytes);
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::Ico:
      return "ICO";
  }
  return "";
}

}  // namespace shell
