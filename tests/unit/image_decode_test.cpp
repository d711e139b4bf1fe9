// Images that pages hand over: pixels checked against their size, PNG, JPEG and ICO decoded to
// exact RGBA, everything else and every header that lies about its size refused before memory is
// taken, and image files read only from inside the resource folder.
#include "shell/platform/image_decode.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/core/rgba_image.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_images.hpp"

using namespace testing_support;

namespace {

std::string error_of(const auto& result) {
  return result ? std::string("(no error)") : result.error().message;
}

// Creates the parent folders first, because opening an output stream does not. The stream is
// binary and takes chars, hence the cast.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(RgbaImage, PixelCountMustMatchTheSizeAndTheSizeTheLimits) {
  // Two by three pixels at four bytes each need 24 bytes; the next case is one byte short.
  EXPECT_TRUE(shell::make_rgba_image(std::vector<std::uint8_t>(2 * 3 * 4), 2, 3));
  EXPECT_EQ(error_of(shell::make_rgba_image(std::vector<std::uint8_t>(23), 2, 3)),
            "an image of 2x3 takes 24 RGBA bytes, not 23");
  EXPECT_EQ(error_of(shell::make_rgba_image({}, 0, 3)), "an image of 0x3 has no pixels");
  // Both accepted sizes hold exactly 4,194,304 pixels. 4097x1 fails on its side alone, while
  // 2049x2048 has allowed sides but too many pixels. The last pair multiplies to 1 in 64-bit
  // arithmetic, so a test of the bare product would let it through.
  EXPECT_TRUE(shell::check_image_size(2048, 2048));
  EXPECT_TRUE(shell::check_image_size(4096, 1024));
  for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{4097, 1},
                      {1, 4097},
                      {2049, 2048},
                      {100000, 100000},
                      {~0ULL, ~0ULL}}) {
    EXPECT_FALSE(shell::check_image_size(w, h)) << w << "x" << h;
  }
}

TEST(ImageDecode, PngAndIcoDecodeToTheExactPixelsAndJpegToItsSize) {
  // Width and height differ, so a decoder that swapped them would be noticed.
  auto pixels = test_pattern(5, 3);
  auto png = shell::decode_image(encode_image(pixels, 5, 3, "png"));
  ASSERT_TRUE(png) << png.error().message;
  EXPECT_EQ(png.value().width, 5u);
  EXPECT_EQ(png.value().height, 3u);
  EXPECT_EQ(png.value().rgba, pixels);

  auto icon_pixels = test_pattern(16, 16);
  auto ico = shell::decode_image(encode_image(icon_pixels, 16, 16, "ico"));
  ASSERT_TRUE(ico) << ico.error().message;
  EXPECT_EQ(ico.value().rgba, icon_pixels);

  // JPEG is lossy and has no alpha: the size is exact and every pixel opaque.
  auto jpeg = shell::decode_image(encode_image(test_pattern(8, 6), 8, 6, "jpeg"));
  ASSERT_TRUE(jpeg) << jpeg.error().message;
  EXPECT_EQ(jpeg.value().width, 8u);
  EXPECT_EQ(jpeg.value().height, 6u);
  ASSERT_EQ(jpeg.value().rgba.size(), 8u * 6u * 4u);
  // Starts at the fourth byte and steps by four, which visits the alpha value of each RGBA pixel.
  // The size is asserted first, so that a short buffer cannot make the loop check too little.
  for (std::size_t i = 3; i < jpeg.value().rgba.size(); i += 4)
    EXPECT_EQ(jpeg.value().rgba[i], 255);
}

TEST(ImageDecode, BrokenForeignAndOversizedImagesAreErrors) {
  auto png = encode_image(test_pattern(32, 32), 32, 32, "png");
  // Half of the file still holds the signature, so the data is recognised as PNG and fails later,
  // for ending early. The JPEG and ICO cuts below work the same way.
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  auto jpeg = encode_image(test_pattern(32, 32), 32, 32, "jpeg");
  std::vector<std::uint8_t> truncated_jpeg(jpeg.begin(),
                                           jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));
  auto ico = encode_image(test_pattern(32, 32), 32, 32, "ico");
  std::vector<std::uint8_t> truncated_ico(ico.begin(),
                                          ico.begin() + static_cast<long>(ico.size() / 2));
  auto bmp = encode_image(test_pattern(4, 4), 4, 4, "bmp");
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  // Only the start of each message is given, so a row can leave the wording after it open. The
  // rows with a claimed size expect that size in the error, which shows that the header is checked
  // before the pixel data matters.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error_start;
  } cases[] = {
      {"truncated PNG", truncated, "not a valid PNG image: the data ends early"},
      {"PNG whose pixel data stops halfway", png_with_short_pixel_data(32, 32),
       "not a valid PNG image: Fatal error reading PNG image file: Not enough compressed data"},
      {"truncated JPEG", truncated_jpeg, "not a valid JPEG image: the data ends early"},
      {"ICO whose pixel data stops halfway", ico_with_short_pixel_data(32, 32),
       "not a valid ICO image: its pixel data ends early"},
      {"truncated ICO", truncated_ico, "not a valid ICO image: the data ends early"},
      {"PNG header claiming 100000x100000", png_claiming(100000, 100000),
       "an image of 100000x100000 is too large"},
      {"PNG header claiming 2049x2048", png_claiming(2049, 2048),
       "an image of 2049x2048 is too large"},
      {"JPEG header claiming 65000x65000", jpeg_claiming(65000, 65000),
       "an image of 65000x65000 is too large"},
      {"BMP, which gdk-pixbuf could read", bmp, "the data is not a PNG, JPEG or ICO image"},
      {"SVG", std::vector<std::uint8_t>(svg.begin(), svg.end()),
       "the data is not a PNG, JPEG or ICO image"},
      {"nothing", {}, "the data is not a PNG, JPEG or ICO image"},
      {"PNG signature only",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
       "not a valid PNG image"},
      {"ICO directory and nothing else",
       {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0},
       "not a valid ICO image"},
  };
  for (const Case& k : cases) {
    auto image = shell::decode_image(k.bytes);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // successful decode fails it too, since "(no error)" begins with none of the expected texts.
    EXPECT_EQ(error_of(image).rfind(k.error_start, 0), 0u) << k.what << ": " << error_of(image);
  }
  // One byte over the limit. The zeros are no image either, yet the error speaks of the size, so
  // the limit is tested before the format.
  std::vector<std::uint8_t> huge(shell::kMaxEncodedImageBytes + 1, 0);
  EXPECT_EQ(error_of(shell::decode_image(huge)), "an encoded image may take at most 32 MiB");
}

TEST(ImageFile, OnlyFilesInsideTheResourceFolderAreOpened) {
  TempDir dir;
  std::filesystem::path root = dir.path() / "resources";
  auto pixels = test_pattern(4, 2);
  write_file(root / "icons" / "small.png", encode_image(pixels, 4, 2, "png"));
  // A valid image, so when it is refused below the reason can only be where it lies.
  write_file(dir.path() / "outside.png", encode_image(pixels, 4, 2, "png"));
  write_file(root / "notes.txt", {'h', 'i'});
  // One link inside the folder leads out of it and the other stays within. Only the first is
  // refused, so the target decides and not the mere use of a link.
  std::filesystem::create_symlink(dir.path() / "outside.png", root / "icons" / "escape.png");
  std::filesystem::create_symlink(root / "icons" / "small.png", root / "inside-link.png");

  auto image = shell::read_image_file(root, "icons/small.png");
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image.value().rgba, pixels);
  // A leading dot and a doubled slash are other spellings of the same file and are accepted.
  EXPECT_TRUE(shell::read_image_file(root, "./icons//small.png"));
  EXPECT_TRUE(shell::read_image_file(root, "inside-link.png"));

  // Paths that climb out with ".." are told apart from a link whose target is outside, and each
  // has its own text. An absolute path is refused even when it points into the folder. The last
  // row needs its explicit length: 15 characters, the NUL and the "x" make 17.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"../outside.png", "the image path ../outside.png leaves the resource folder"},
      {"icons/../../outside.png",
       "the image path icons/../../outside.png leaves the resource folder"},
      {(dir.path() / "outside.png").string(), "the image path " +
                                                  (dir.path() / "outside.png").string() +
                                                  " is not relative to the resource folder"},
      {(root / "icons/small.png").string(), "the image path " +
                                                (root / "icons/small.png").string() +
                                                " is not relative to the resource folder"},
      {"icons/escape.png", "the image path icons/escape.png is outside the resource folder"},
      {"icons/missing.png", "no image file at icons/missing.png"},
      {"icons", "icons is not a file"},
      {"notes.txt", "notes.txt: the data is not a PNG, JPEG or ICO image"},
      {"", "the image path is empty"},
      {std::string("icons/small.png\0x", 17), "the image path holds a NUL character"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(error_of(shell::read_image_file(root, k.path)), k.error) << k.path;
  }
  // An empty root means that no folder is offered; it is not taken as the current directory.
  EXPECT_EQ(error_of(shell::read_image_file({}, "icons/small.png")),
            "this client has no folder that pages may read images from");
}
