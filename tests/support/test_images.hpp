// Image files for tests: known pixels encoded by gdk-pixbuf's own writers, and hand-made files
// whose headers lie about their size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A width x height RGBA pattern in which every pixel differs, alpha included.
std::vector<std::uint8_t> test_pattern(int width, int height);

// The pixels encoded as "png", "jpeg" or "ico" by gdk-pixbuf.
std::vector<std::uint8_t> encode_image(const std::vector<std::uint8_t>& rgba, int width, int height,
                                       const std::string& format);

// A well-formed PNG (valid checksums) whose header claims `width` x `height` pixels and whose
// data holds almost none of them.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height);

// A PNG of the pattern whose chunks are all there but whose pixel data stops halfway.
std::vector<std::uint8_t> png_with_short_pixel_data(int width, int height);

// An ICO of the pattern whose directory fits its data but whose pixel data stops halfway.
std::vector<std::uint8_t> ico_with_short_pixel_data(int width, int height);

// A JPEG whose frame header is rewritten to claim `width` x `height` pixels.
std::vector<std::uint8_t> jpeg_claiming(std::uint16_t width, std::uint16_t height);

}  // namespace testing_support
