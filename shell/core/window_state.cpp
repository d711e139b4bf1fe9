/*
 * Carries window state from a JSON file to a plan for a new window, and from a live window back to
 * the file. Reading gives a table, usable_entry picks a label's entry, and plan_window_state turns
 * it into steps, filtered by the flags and the monitors present. While a window lives, on_moved,
 * on_resized and capture each take an entry by value and return the updated one, so the caller has
 * to store the result. The table is then written back as a whole. No state is kept between calls.
 */
#include "shell/core/window_state.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/core/atomic_file.hpp"

namespace shell {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

std::optional<std::uint32_t> read_u32(const Json& object, const char* key) {
  auto it = object.find(key);
  // The parser stores integers without a minus sign as unsigned, so this refuses -1 as well as
  // fractions such as 5.0.
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  auto value = it->get<std::uint64_t>();
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> read_i32(const Json& object, const char* key) {
  auto it = object.find(key);
  // Accepts both the signed and the unsigned form, since a parsed 5 is unsigned and a parsed -5 is
  // signed.
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // A value beyond int64 is stored unsigned, so check that form before converting.
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
    return std::nullopt;
  }
  auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<bool> read_bool(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<WindowStateEntry> read_entry(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  auto width = read_u32(object, "width");
  auto height = read_u32(object, "height");
  auto x = read_i32(object, "x");
  auto y = read_i32(object, "y");
  auto prev_x = read_i32(object, "prev_x");
  auto prev_y = read_i32(object, "prev_y");
  auto maximized = read_bool(object, "maximized");
  auto visible = read_bool(object, "visible");
  auto decorated = read_bool(object, "decorated");
  auto fullscreen = read_bool(object, "fullscreen");
  if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible || !decorated ||
      !fullscreen) {
    return std::nullopt;
  }
  // The values must follow the member order of WindowStateEntry. Neighbours share a type, so
  // swapping x and prev_x, for example, would still compile.
  return WindowStateEntry{*width,  *height,    *x,       *y,         *prev_x,
                          *prev_y, *maximized, *visible, *decorated, *fullscreen};
}

// The corners of a window's frame, taken as points: the far corners lie one past the last pixel.
bool touches_a_monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                       std::span<const MonitorRect> monitors) {
  // Worked out in 64 bits, because x near the int32 maximum plus a width would overflow 32 bits.
  const std::int64_t left = x;
  const std::int64_t top = y;
  const std::int64_t right = left + width;
  const std::int64_t bottom = top + height;
  const std::array<std::array<std::int64_t, 2>, 4> corners{
      {{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
  for (const MonitorRect& m : monitors) {
    const std::int64_t m_left = m.x;
    const std::int64_t m_top = m.y;
    const std::int64_t m_right = m_left + m.width;
    const std::int64_t m_bottom = m_top + m.height;
    for (const auto& [px, py] : corners) {
      // The right and bottom edges are outside: on a monitor at 0 that is 1920 wide, 1919 is on it
      // and 1920 is not.
      if (px >= m_left && px < m_right && py >= m_top && py < m_bottom) return true;
    }
  }
  return false;
}

}  // namespace

WindowStateTable parse_window_state(std::string_view text) {
  // With exceptions off, bad JSON comes back as a discarded value, which the next line tests for.
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return {};
  WindowStateTable table;
  for (const auto& [label, value] : document.items()) {
    auto entry = read_entry(value);
    // Returning here also throws away the entries already read, which keeps the rule of the whole
    // file or nothing.
    if (!entry) return {};
    table.emplace(label, *entry);
  }
  return table;
}

std::string serialize_window_state(const WindowStateTable& table) {
  // The ordered form keeps members as they are inserted, so the assignments below set the order in
  // the file. Their names must match the ones in read_entry: if one differs, parsing the file
  // gives an empty table.
  OrderedJson document = OrderedJson::object();
  for (const auto& [label, entry] : table) {
    OrderedJson& out = document[label];
    out["width"] = entry.width;
    out["height"] = entry.height;
    out["x"] = entry.x;
    out["y"] = entry.y;
    out["prev_x"] = entry.prev_x;
    out["prev_y"] = entry.prev_y;
    out["maximized"] = entry.maximized;
    out["visible"] = entry.visible;
    out["decorated"] = entry.decorated;
    out["fullscreen"] = entry.fullscreen;
  }
  // Labels come from the program, but a label that is not valid UTF-8 must not make the write
  // throw: replace the bad bytes instead.
  return document.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

WindowStateTable read_window_state_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  // Inserting no characters sets the fail bit on content, so an empty file takes the early return
  // below as well.
  content << in.rdbuf();
  // Reading a directory opens fine and then fails: treat that as unreadable.
  if (in.bad() || content.fail()) return {};
  return parse_window_state(content.str());
}

Result<void> write_window_state_file(const std::filesystem::path& path,
                                     const WindowStateTable& table) {
  // A bare file name has no parent and so no directory to make. A directory that exists already is
  // not an error.
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      return make_error("cannot create " + path.parent_path().string() + ": " + ec.message());
    }
  }
  return write_file_atomically(path, serialize_window_state(table));
}

std::optional<WindowStateEntry> usable_entry(const WindowStateTable& table,
                                             std::string_view label) {
  auto it = table.find(label);
  // The result is a copy, so later changes to the table do not reach it.
  if (it == table.end() || it->second.is_default()) return std::nullopt;
  return it->second;
}

// Starts from an empty plan and fills in only what the flags allow, so a property that is not kept
// stays unset and the window keeps its own.
WindowStatePlan plan_window_state(const WindowStateEntry& entry, WindowStateFlags flags,
                                  std::span<const MonitorRect> monitors) {
  WindowStatePlan plan;
  if (entry.is_default()) return plan;

  if (has_flag(flags, WindowStateFlags::DECORATIONS)) plan.decorated = entry.decorated;

  // The test uses x/y even for a maximised entry. If that rectangle touches no monitor, no
  // position is planned, but size and the other states still are.
  if (has_flag(flags, WindowStateFlags::POSITION) &&
      touches_a_monitor(entry.x, entry.y, entry.width, entry.height, monitors)) {
    // Decides which position is used. An entry with x/y at 0,0 and prev at 200,150 is placed at
    // 200,150 if it is to be maximised, and at 0,0 if the MAXIMIZED flag is off.
    const bool restore_maximized = has_flag(flags, WindowStateFlags::MAXIMIZED) && entry.maximized;
    if (!restore_maximized) {
      plan.position = WindowPosition{entry.x, entry.y};
    } else if (touches_a_monitor(entry.prev_x, entry.prev_y, entry.width, entry.height, monitors)) {
      // Unmaximising later returns the window here, so it has to be on screen too.
      plan.position = WindowPosition{entry.prev_x, entry.prev_y};
    }
  }

  // Set for a maximised entry too, so the window has its normal size to go back to.
  if (has_flag(flags, WindowStateFlags::SIZE) && entry.width > 0 && entry.height > 0) {
    plan.size = WindowSize{entry.width, entry.height};
  }
  plan.maximize = has_flag(flags, WindowStateFlags::MAXIMIZED) && entry.maximized;
  if (has_flag(flags, WindowStateFlags::FULLSCREEN)) plan.fullscreen = entry.fullscreen;
  if (has_flag(flags, WindowStateFlags::VISIBLE)) plan.visible = entry.visible;
  return plan;
}

WindowStateEntry on_moved(WindowStateEntry entry, std::int32_t new_x, std::int32_t new_y,
                          bool minimized, bool maximized_or_fullscreen, bool recorded_normal) {
  // A repeated report of the same position must stop here: going on would copy x/y over
  // prev_x/prev_y and lose the earlier place.
  if (minimized || (new_x == entry.x && new_y == entry.y)) return entry;
  // Suppose a normal window at 300,200 is maximised and moves to 0,0: recorded_normal is true, so
  // prev becomes 300,200. A second move to 0,24 comes with recorded_normal false, so prev stays
  // 300,200 while x/y follow the window.
  if (!maximized_or_fullscreen || recorded_normal) {
    entry.prev_x = entry.x;
    entry.prev_y = entry.y;
  }
  entry.x = new_x;
  entry.y = new_y;
  return entry;
}

WindowStateEntry on_resized(WindowStateEntry entry, std::uint32_t width, std::uint32_t height,
                            bool minimized, bool maximized, bool fullscreen) {
  if (minimized || maximized || fullscreen) return entry;
  entry.width = width;
  entry.height = height;
  return entry;
}

// Overwrites only what the flags select, straight from the snapshot.
WindowStateEntry capture(WindowStateEntry entry, const WindowSnapshot& window,
                         WindowStateFlags flags) {
  if (has_flag(flags, WindowStateFlags::SIZE) && !window.minimized && !window.maximized &&
      !window.fullscreen) {
    entry.width = window.width;
    entry.height = window.height;
  }
  // Unlike the size, the position is also taken from a maximised or full-screen window.
  // prev_x/prev_y are not written here, so the place recorded by on_moved survives.
  if (has_flag(flags, WindowStateFlags::POSITION) && !window.minimized) {
    entry.x = window.x;
    entry.y = window.y;
  }
  if (has_flag(flags, WindowStateFlags::MAXIMIZED)) entry.maximized = window.maximized;
  if (has_flag(flags, WindowStateFlags::DECORATIONS)) entry.decorated = window.decorated;
  if (has_flag(flags, WindowStateFlags::FULLSCREEN)) entry.fullscreen = window.fullscreen;
  if (has_flag(flags, WindowStateFlags::VISIBLE)) entry.visible = window.visible;
  return entry;
}

}  // namespace shell
