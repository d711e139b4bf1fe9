/*
 * Turns encoded image bytes, or a file below a given root folder, into RGBA pixels, and RGBA
 * pixels back into pixbufs. A file is confined to its root, checked and read whole before it goes
 * through the same decoder as bytes from memory. The decoder feeds a GdkPixbufLoader whose signals
 * fill a Progress record; that record decides afterwards whether the image was too large or
 * incomplete, which the loader's own result may not tell. Failures come back as error results with
 * a readable message.
 */
#include "shell/platform/image_decode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace shell {

namespace {

const char* loader_type(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "png";
    case ImageFormat::Jpeg:
      return "jpeg";
    case ImageFormat::Ico:
      return "ico";
  }
  return "";
}

// Shared between decode_image, which keeps it on its stack, and the loader's signal handlers,
// which run inside the write and close calls and so never outlive it.
struct Progress {
  bool too_large = false;
  std::string why;
  std::vector<bool> rows;  // the rows the decoder has written
};

// The decoder reports the size from the header before it allocates the pixels; asking for a size
// of 0 x 0 then makes it stop with an error instead.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* guard = static_cast<Progress*>(data);
  // Negative sizes become 0 first, as a direct cast to unsigned would turn them into huge numbers.
  auto size = check_image_size(static_cast<std::uint64_t>(std::max(width, 0)),
                               static_cast<std::uint64_t>(std::max(height, 0)));
  if (!size) {
    guard->too_large = true;
    guard->why = size.error().message;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

void on_area_prepared(GdkPixbufLoader* loader, gpointer data) {
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf != nullptr) {
    // One flag per row, all unset until on_area_updated reports the row.
    static_cast<Progress*>(data)->rows.assign(
        static_cast<std::size_t>(std::max(gdk_pixbuf_get_height(pixbuf), 0)), false);
  }
}

void on_area_updated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  auto& rows = static_cast<Progress*>(data)->rows;
  // Both ends are clamped to the rows that exist: with 10 rows, y = 8 and height = 4 mark rows 8
  // and 9 only. If no area was prepared, the range is empty.
  auto first = static_cast<std::size_t>(std::clamp(y, 0, static_cast<int>(rows.size())));
  auto end = static_cast<std::size_t>(
      std::clamp(y + std::max(height, 0), 0, static_cast<int>(rows.size())));
  std::fill(rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(end), true);
}

// Copies the pixbuf into tightly packed RGBA, four bytes a pixel. Source rows are stepped by the
// stride because they may carry padding: a 101-pixel RGB row holds 303 bytes, yet the next may
// start at 304. Pixels without alpha become opaque.
Result<RgbaImage> rgba_of(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  if (auto size = check_image_size(static_cast<std::uint64_t>(std::max(width, 0)),
                                   static_cast<std::uint64_t>(std::max(height, 0)));
      !size) {
    return size.error();
  }
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
    return make_error("the decoded image has a pixel layout this client does not read");
  }
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  auto w = static_cast<std::size_t>(width);
  auto h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgba(w * h * 4);
  for (std::size_t y = 0; y < h; ++y) {
    const guint8* row = pixels + y * stride;
    std::uint8_t* out = rgba.data() + y * w * 4;
    if (channels == 4) {
      std::memcpy(out, row, w * 4);
      continue;
    }
    for (std::size_t x = 0; x < w; ++x) {
      out[x * 4] = row[x * 3];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 2];
      out[x * 4 + 3] = 255;
    }
  }
  return make_rgba_image(std::move(rgba), w, h);
}

}  // namespace

// The cheap checks on length, format and completeness come first, so no loader is created for data
// that fails them.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxEncodedImageBytes) {
    return make_error("an encoded image may take at most " +
                      std::to_string(kMaxEncodedImageBytes >> 20U) + " MiB");
  }
  auto format = sniff_image_format(bytes);
  if (!format) return make_error("the data is not a PNG, JPEG or ICO image");
  std::string name(image_format_name(*format));

  if (!image_data_complete(*format, bytes)) {
    return make_error("not a valid " + name + " image: the data ends early");
  }

  GErrorSlot created;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(
      gdk_pixbuf_loader_new_with_type(loader_type(*format), created.out()));
  if (!loader) return make_error("no " + name + " decoder is available: " + created.message());
  Progress guard;
  // Connected before the first write, since the loader emits these signals while it is being fed.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &guard);
  g_signal_connect(loader.get(), "area-prepared", G_CALLBACK(on_area_prepared), &guard);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(on_area_updated), &guard);

  GErrorSlot written;
  bool wrote = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), written.out());
  // Closed in every case: the loader insists on it, and a short image only fails here.
  GErrorSlot closed;
  bool finished = gdk_pixbuf_loader_close(loader.get(), closed.out());
  // Tested before the loader's own errors: the 0 x 0 request makes the decoder fail too, and its
  // message would hide the real reason.
  if (guard.too_large) return make_error(guard.why);
  if (!wrote) return make_error("not a valid " + name + " image: " + written.message());
  if (!finished) return make_error("not a valid " + name + " image: " + closed.message());
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (pixbuf == nullptr) return make_error("not a valid " + name + " image");
  // Rows the decoder never reached hold whatever the allocator left there.
  if (guard.rows.empty() ||
      std::find(guard.rows.begin(), guard.rows.end(), false) != guard.rows.end()) {
    return make_error("not a valid " + name + " image: its pixel data ends early");
  }
  return rgba_of(pixbuf);
}

namespace {

bool is_inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto [root_end, path_it] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

// Closes the descriptor on every return path of read_image_file; -1 means nothing was opened.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<RgbaImage> read_image_file(const std::filesystem::path& root, std::string_view path) {
  std::string shown(path);
  if (root.empty()) return make_error("this client has no folder that pages may read images from");
  if (path.empty()) return make_error("the image path is empty");
  if (path.find('\0') != std::string_view::npos) {
    return make_error("the image path holds a NUL character");
  }
  std::filesystem::path given(shown);
  // Refused before the disk is asked, so a page learns nothing about files elsewhere.
  if (given.is_absolute()) {
    return make_error("the image path " + shown + " is not relative to the resource folder");
  }
  for (const auto& part : given) {
    if (part == "..") return make_error("the image path " + shown + " leaves the resource folder");
  }
  std::error_code error;
  std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
  if (error) return make_error("the resource folder cannot be read: " + error.message());
  // A trailing slash leaves an empty last component, which no path below the folder would match in
  // is_inside.
  if (base.filename().empty()) base = base.parent_path();
  std::filesystem::path target = base / given;
  // Symbolic links are followed only as far as they stay inside the folder.
  std::filesystem::path real = std::filesystem::canonical(target, error);
  if (error) return make_error("no image file at " + shown);
  if (!is_inside(real, base)) {
    return make_error("the image path " + shown + " is outside the resource folder");
  }

  FileDescriptor file;
  // Non-blocking, so a named pipe cannot hold the main thread.
  file.fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  // The links were already resolved in `real`, so O_NOFOLLOW fails here only if the last component
  // has become a link since.
  if (file.fd < 0) return make_error("no image file at " + shown);
  struct stat info {};
  // Asks the open descriptor rather than the path, so type and size belong to the very file that
  // is read below. Folders, pipes and devices are turned away.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return make_error(shown + " is not a file");
  }
  // Checked before the buffer is allocated, as the size decides how much memory is taken.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxEncodedImageBytes) {
    return make_error(shown + " is larger than " + std::to_string(kMaxEncodedImageBytes >> 20U) +
                      " MiB");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  // One read may return less than asked, so it repeats until the buffer is full; an interrupted
  // call is retried, while end of file or another error stops it.
  while (filled < bytes.size()) {
    ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  // Drops the unread tail if the file shrank meanwhile; decode_image then judges what is left.
  bytes.resize(filled);
  auto image = decode_image(bytes);
  if (!image) return make_error(shown + ": " + image.error().message);
  return image;
}

GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image) {
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference to that copy, so the
  // result may outlive `image`.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

// Scales down so that the longer side equals `size`, keeping the proportions; smaller images are
// returned unenlarged. For 400 x 100 and size 64 the scale is 0.16, giving 64 x 16.
GObjectPtr<GdkPixbuf> pixbuf_fitting(const RgbaImage& image, int size) {
  GObjectPtr<GdkPixbuf> full = pixbuf_from_rgba(image);
  int longest = static_cast<int>(std::max(image.width, image.height));
  if (longest <= size) return full;
  double scale = static_cast<double>(size) / longest;
  // A very thin image could round to nothing: 1000 x 2 at size 64 has a height of 0.128, which is
  // raised to 1.
  int w = std::max(1, static_cast<int>(std::lround(image.width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(image.height * scale)));
  return GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_scale_simple(full.get(), w, h, GDK_INTERP_BILINEAR));
}

}  // namespace shell
