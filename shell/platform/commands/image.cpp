// "image": images that pages make from pixels, from encoded bytes or from a file the client
// ships, for menu-item and tray icons.
#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "shell/core/image_resource.hpp"
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/image_decode.hpp"
#include "shell/platform/resource_table.hpp"

namespace shell {

namespace {

// What the open images of one window may take in all: a page that decodes small files claiming
// large sizes over and over cannot make the client take more than this.
constexpr std::uint64_t kWindowImageBudget = 128ULL << 20U;

// Takes an image that is already in memory, checks it against the window's budget and only then
// files it under the calling window. The answer is the new resource id, which the page passes back
// as "rid".
Result<nlohmann::json> file_image(const App& app, const CommandCall& call, RgbaImage image) {
  ResourceTable& table = ResourceTable::of(app);
  std::uint64_t used = 0;
  // The sum is taken afresh from the registry on every call, so there is no running total to keep
  // in step when images close. Resources of other kinds fail the cast and do not count.
  for (const auto& resource : table.registry().owned_by(call.window_label)) {
    if (const auto* open = dynamic_cast<const ImageResource*>(resource.get())) {
      used += open->image().rgba.size();
    }
  }
  // Filling the budget exactly is allowed. A 1024 x 1024 image takes 4 MiB, so 32 of them fit in
  // 128 MiB and the 33rd is refused.
  if (used + image.rgba.size() > kWindowImageBudget) {
    return make_error("the open images of this window would take more than " +
                      std::to_string(kWindowImageBudget >> 20U) + " MiB; close some first");
  }
  ResourceId id = table.registry().next_id();
  table.add(app, call.window_label, id, std::make_shared<ImageResource>(std::move(image)));
  return nlohmann::json(id);
}

// GLib's decoder skips characters it does not know, so the text is checked strictly first;
// byte_list relies on this to work out the decoded size from the length alone. Empty text passes.
bool is_base64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '/';
    // Padding may stand only in the last two places, and nothing but padding may follow it: "QUI="
    // passes, while "QU=I" fails at the I.
    if (c == '=' && i + 2 >= text.size()) {
      ++padding;
    } else if (!letter || padding > 0) {
      return false;
    }
  }
  return true;
}

// The text ends open so that the caller can append the count it found.
std::string expected_bytes(std::size_t n) {
  return "expected " + std::to_string(n) + " bytes (width x height x 4), got ";
}

// Bytes as pages send them in JSON: base64 text (what the page helpers send) or a list of byte
// values. With `expected`, the count is checked before anything is decoded.
Result<std::vector<std::uint8_t>> byte_list(const CommandArgs& args, std::string_view key,
                                            std::optional<std::size_t> expected) {
  auto value = args.value(key);
  if (!value) return value.error();
  const nlohmann::json& list = value.value();
  if (list.is_string()) {
    const auto& text = list.get_ref<const std::string&>();
    if (!is_base64(text)) return args.invalid_value(key, "the text is not base64");
    // Looking at the last two characters needs text that is not empty; is_base64 has already made
    // sure that such text has at least four.
    std::size_t padding = text.empty() ? 0 : std::count(text.end() - 2, text.end(), '=');
    // Four characters carry three bytes, less one for each padding sign: "QUI=" gives 4 / 4 * 3 -
    // 1 = 2.
    std::size_t count = text.size() / 4 * 3 - padding;
    if (expected && count != *expected) {
      return args.invalid_value(key, expected_bytes(*expected) + std::to_string(count));
    }
    gsize size = 0;
    GPtr<guchar, g_free> decoded(g_base64_decode(text.c_str(), &size));
    // The bytes are copied out because GLib's buffer is freed when `decoded` goes out of scope.
    return std::vector<std::uint8_t>(decoded.get(), decoded.get() + size);
  }
  if (!list.is_array()) return args.invalid(key, list, "base64 text or a sequence of bytes");
  if (expected && list.size() != *expected) {
    return args.invalid_value(key, expected_bytes(*expected) + std::to_string(list.size()));
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(list.size());
  for (const auto& element : list) {
    // Fractions, booleans and strings are refused here, before get() could convert some of them
    // silently.
    if (!element.is_number_unsigned() && !element.is_number_integer()) {
      return args.invalid(key, element, "a byte (an integer from 0 to 255)");
    }
    // Reading into a signed 64-bit value keeps -1 or 256 visible to the range check; narrowing
    // first would turn them into 255 and 0.
    auto v = element.get<std::int64_t>();
    if (v < 0 || v > 255) return args.invalid(key, element, "a byte (an integer from 0 to 255)");
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

// The client's resource folder: the definition's, from the executable's folder when relative.
std::filesystem::path resource_folder(const App& app) {
  // With the executable at /opt/demo/bin/demo, a relative "res" becomes /opt/demo/bin/res,
  // whatever the working directory is. The result is an empty path when no folder is defined or
  // the link to the executable cannot be read.
  const std::string& dir = app.definition().resource_dir;
  if (dir.empty()) return {};
  std::filesystem::path path(dir);
  if (path.is_absolute()) return path;
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  if (!exe) return {};
  return std::filesystem::path(exe.get()).parent_path() / path;
}

// The lookup goes by the calling window's label as well as the id. The shared pointer keeps the
// image alive while the handler reads it.
Result<std::shared_ptr<ImageResource>> image_of(const App& app, const CommandCall& call,
                                                std::string_view command) {
  auto rid = CommandArgs(call, command).unsigned_integer("rid");
  if (!rid) return rid.error();
  return ResourceTable::of(app).registry().get_as<ImageResource>(call.window_label, rid.value(),
                                                                 "an image");
}

}  // namespace

CommandTable image_commands() {
  return {
      {"new",
       [](const App& app, CommandCall& call) {
         CommandArgs args(call, "new");
         auto width = args.unsigned_integer("width");
         if (!width) return reject_command(call, width.error().message);
         auto height = args.unsigned_integer("height");
         if (!height) return reject_command(call, height.error().message);
         // The size is checked before the pixels are read, so their count is bounded.
         if (auto size = check_image_size(width.value(), height.value()); !size) {
           return reject_command(call, size.error().message);
         }
         // Four bytes a pixel: a 16 x 16 image must bring exactly 1024 bytes.
         auto rgba = byte_list(args, "rgba", width.value() * height.value() * 4);
         if (!rgba) return reject_command(call, rgba.error().message);
         auto image = make_rgba_image(std::move(rgba).value(), width.value(), height.value());
         if (!image) return reject_command(call, image.error().message);
         answer(call, file_image(app, call, std::move(image).value()));
       }},
      {"from_bytes",
       [](const App& app, CommandCall& call) {
         // Result needs a starting value; each branch below either replaces this error or returns.
         Result<RgbaImage> image = make_error("");
         // A raw bytes payload is the encoded image itself, while a JSON payload carries it under
         // "bytes". No count is expected there, since the length of an encoded file does not
         // follow from its dimensions.
         if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.payload)) {
           image = decode_image(*bytes);
         } else {
           auto list = byte_list(CommandArgs(call, "from_bytes"), "bytes", std::nullopt);
           if (!list) return reject_command(call, list.error().message);
           image = decode_image(list.value());
         }
         if (!image) return reject_command(call, image.error().message);
         answer(call, file_image(app, call, std::move(image).value()));
       }},
      {"from_path",
       [](const App& app, CommandCall& call) {
         auto path = CommandArgs(call, "from_path").string("path");
         if (!path) return reject_command(call, path.error().message);
         auto image = read_image_file(resource_folder(app), path.value());
         if (!image) return reject_command(call, image.error().message);
         answer(call, file_image(app, call, std::move(image).value()));
       }},
      {"rgba",
       [](const App& app, CommandCall& call) {
         auto image = image_of(app, call, "rgba");
         if (!image) return reject_command(call, image.error().message);
         // Base64: a list of numbers would take the client many times the pixels' size.
         const auto& rgba = image.value()->image().rgba;
         // GLib allocates the text and GCharPtr frees it after the json value has taken its own
         // copy. Three bytes become four characters.
         GCharPtr text(g_base64_encode(rgba.data(), rgba.size()));
         resolve_command(call, nlohmann::json(text.get()));
       }},
      {"size",
       [](const App& app, CommandCall& call) {
         auto image = image_of(app, call, "size");
         if (!image) return reject_command(call, image.error().message);
         const RgbaImage& pixels = image.value()->image();
         resolve_command(call, {{"width", pixels.width}, {"height", pixels.height}});
       }},
  };
}

}  // namespace shell
