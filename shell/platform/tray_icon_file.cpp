/*
 * Turns raw RGBA pixels into PNG files inside a directory that one object owns from create() until
 * it is destroyed or assigned over. write() encodes first, then puts the new file in place, and
 * only then retires the oldest one, so a failed write leaves the earlier files as they were. A
 * moved-from object has an empty directory path, which tells remove_all() that it owns nothing to
 * delete.
 */
#include "shell/platform/tray_icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "shell/core/atomic_file.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

std::filesystem::path base_directory() {
  // The runtime directory is private to the user and emptied at log-out, so a file left by a
  // crash does not linger; it only counts when it is an absolute path.
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return g_get_tmp_dir();
}

Result<std::string> encode_png(std::uint32_t width, std::uint32_t height,
                               std::span<const std::uint8_t> rgba) {
  // The size must match exactly, because the pixbuf reads height rows of width * 4 bytes and never
  // learns the span's length. A 22x22 icon needs 1936 bytes; at the 4096 limit a row is 16384
  // bytes, well inside an int.
  if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
      rgba.size() != std::size_t{width} * height * 4) {
    return make_error("the tray icon's pixels do not match its size of " + std::to_string(width) +
                      "x" + std::to_string(height));
  }
  // The pixbuf only points at the caller's pixels for the length of the encoding.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width), static_cast<int>(height),
      static_cast<int>(width * 4), nullptr, nullptr));
  gchar* buffer = nullptr;
  gsize size = 0;
  GErrorSlot error;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", error.out(), nullptr)) {
    return make_error(std::string("the tray icon could not be encoded: ") + error.message());
  }
  // GLib allocated the buffer, so it is freed through `owned`. The length is passed on because PNG
  // data contains zero bytes.
  GCharPtr owned(buffer);
  return std::string(owned.get(), size);
}

}  // namespace

Result<TrayIconFile> TrayIconFile::create(const std::string& prefix) {
  // mkdtemp() replaces the six X's in place, so `pattern` must be writable and holds the real name
  // afterwards.
  std::string pattern = (base_directory() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return make_error("cannot make a directory for the tray icon in " + base_directory().string() +
                      ": " + std::strerror(errno));
  }
  return TrayIconFile(std::filesystem::path(pattern));
}

// std::exchange empties the source explicitly: a plainly moved optional would still count as set.
TrayIconFile::TrayIconFile(TrayIconFile&& other) noexcept
    : directory_(std::exchange(other.directory_, {})),
      current_(std::exchange(other.current_, std::nullopt)),
      previous_(std::exchange(other.previous_, std::nullopt)),
      written_(other.written_) {}

TrayIconFile& TrayIconFile::operator=(TrayIconFile&& other) noexcept {
  if (this != &other) {
    remove_all();
    directory_ = std::exchange(other.directory_, {});
    current_ = std::exchange(other.current_, std::nullopt);
    previous_ = std::exchange(other.previous_, std::nullopt);
    written_ = other.written_;
  }
  return *this;
}

TrayIconFile::~TrayIconFile() {
  remove_all();
}

Result<std::filesystem::path> TrayIconFile::write(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint8_t> rgba) {
  auto png = encode_png(width, height, rgba);
  if (!png) return png.error();
  std::filesystem::path path = directory_ / ("icon-" + std::to_string(++written_) + ".png");
  if (auto written = write_file_atomically(path, png.value()); !written) return written.error();
  // On the third write icon-1.png is deleted, icon-2.png becomes the previous file and icon-3.png
  // the current one.
  forget_previous();
  previous_ = std::exchange(current_, path);
  return path;
}

void TrayIconFile::forget_previous() {
  if (!previous_) return;
  std::error_code ignored;
  std::filesystem::remove(*previous_, ignored);
  previous_.reset();
}

void TrayIconFile::remove_all() {
  if (directory_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
  directory_.clear();
  current_.reset();
  previous_.reset();
}

}  // namespace shell
