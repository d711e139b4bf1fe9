// Encoded images (PNG, JPEG, ICO) decoded through gdk-pixbuf into RGBA, image files read from the
// one folder pages may read from, and RGBA images as pixbufs for the toolkit.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "shell/core/rgba_image.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// Only PNG, JPEG and ICO are decoded; the size the header claims is checked against the image
// limits before the decoder takes any pixel memory.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

// Reads and decodes the image file `path`, relative to `root`; nothing outside `root` is opened,
// also not through a symbolic link.
Result<RgbaImage> read_image_file(const std::filesystem::path& root, std::string_view path);

// A pixbuf of its own copy of the pixels.
GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image);

// The image scaled to fit a square of `size` pixels, keeping its proportions.
GObjectPtr<GdkPixbuf> pixbuf_fitting(const RgbaImage& image, int size);

}  // namespace shell
