/*
 * Makes image files in memory, both sound ones and ones whose headers and pixel data disagree.
 * encode_image produces real files through gdk-pixbuf from test_pattern's pixels. The damaged
 * variants either patch such a file or, for png_claiming, assemble one from chunks. Lengths and
 * checksums are rewritten to fit, so a decoder meets the mismatch in the image itself rather than
 * in a broken container.
 */
#include "tests/support/test_images.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace testing_support {

namespace {

// The CRC that PNG chunks use, worked out bit by bit from the low end. 0 - (crc & 1) is all ones
// when the low bit is set and zero otherwise, so it applies the polynomial without a branch.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffU;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1U) ^ (0xedb88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// Most significant byte first, as PNG requires: 0x108 becomes 00 00 01 08.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, while the checksum covers type and data, so it starts after
  // the length field.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

// Each channel follows its own formula, so swapped channels or axes show up. Pixel (1, 2) is 20,
// 63, 21, 230; larger values wrap at 256.
std::vector<std::uint8_t> test_pattern(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.push_back(static_cast<std::uint8_t>(x * 17 + 3));
      rgba.push_back(static_cast<std::uint8_t>(y * 29 + 5));
      rgba.push_back(static_cast<std::uint8_t>((x + y) * 7));
      rgba.push_back(static_cast<std::uint8_t>(255 - x * 3 - y * 11));
    }
  }
  return rgba;
}

std::vector<std::uint8_t> encode_image(const std::vector<std::uint8_t>& rgba, int width, int height,
                                       const std::string& format) {
  // The pixbuf borrows the pixels without copying, so rgba must outlive it and hold width * height
  // * 4 bytes.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width,
                                               height, width * 4, nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format.c_str(), &error, nullptr)) {
    std::abort();
  }
  std::vector<std::uint8_t> out(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  chunk(out, "IHDR", header);
  // The same eight bytes whatever size the header claims, so a huge claim costs no memory here.
  chunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  chunk(out, "IEND", {});
  return out;
}

std::vector<std::uint8_t> png_with_short_pixel_data(int width, int height) {
  std::vector<std::uint8_t> png = encode_image(test_pattern(width, height), width, height, "png");
  std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    std::uint32_t length = (std::uint32_t{png[at]} << 24U) | (std::uint32_t{png[at + 1]} << 16U) |
                           (std::uint32_t{png[at + 2]} << 8U) | png[at + 3];
    std::string type(png.begin() + static_cast<long>(at + 4),
                     png.begin() + static_cast<long>(at + 8));
    std::vector<std::uint8_t> data(png.begin() + static_cast<long>(at + 8),
                                   png.begin() + static_cast<long>(at + 8 + length));
    // Only the pixel data is halved; chunk() then writes a matching length and checksum. Other
    // chunks are copied as they are.
    if (type == "IDAT") data.resize(data.size() / 2);
    chunk(out, type.c_str(), data);
    // Length, type and checksum take four bytes each around the data.
    at += 12 + length;
  }
  return out;
}

std::vector<std::uint8_t> ico_with_short_pixel_data(int width, int height) {
  std::vector<std::uint8_t> ico = encode_image(test_pattern(width, height), width, height, "ico");
  // One directory entry: its size at bytes 14..17 and its data from its offset to the end.
  std::uint32_t size = ico[14] | (std::uint32_t{ico[15]} << 8U) | (std::uint32_t{ico[16]} << 16U) |
                       (std::uint32_t{ico[17]} << 24U);
  // A size of 101 gives a cut of 50, leaving 51 in both the file and the entry. Cutting at the end
  // works because the data is last.
  std::uint32_t cut = size / 2;
  ico.resize(ico.size() - cut);
  size -= cut;
  // ICO stores the size least significant byte first.
  for (int i = 0; i < 4; ++i)
    ico[14 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(size >> (8U * static_cast<unsigned>(i)));
  return ico;
}

std::vector<std::uint8_t> jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> jpeg = encode_image(test_pattern(8, 8), 8, 8, "jpeg");
  // The limit keeps i + 8, the last byte patched, inside the file. The marker, length and
  // precision take five bytes, so the height starts at i + 5.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    // Start of frame (baseline or progressive): length, precision, height, width.
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8U);
      jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xffU);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8U);
      jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xffU);
      return jpeg;
    }
  }
  std::abort();
}

}  // namespace testing_support
