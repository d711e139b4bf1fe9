// Saved window geometry and state by window label: the table, its JSON file, and the rules for
// applying a saved entry to a new window and for keeping the entry up to date. The platform layer
// reads the window and carries out the plan; everything here is free of the toolkit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

// Which properties are kept and restored.
enum class WindowStateFlags : std::uint32_t {
  NONE = 0,
  SIZE = 0x01,
  POSITION = 0x02,
  MAXIMIZED = 0x04,
  VISIBLE = 0x08,
  DECORATIONS = 0x10,
  FULLSCREEN = 0x20,
};

constexpr WindowStateFlags operator|(WindowStateFlags a, WindowStateFlags b) {
  return static_cast<WindowStateFlags>(static_cast<std::uint32_t>(a) |
                                       static_cast<std::uint32_t>(b));
}

constexpr bool has_flag(WindowStateFlags set, WindowStateFlags flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// Sizes and positions are in physical pixels. Default-constructed, this is the all-default entry,
// which counts as no entry at all.
struct WindowStateEntry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The position before the last move: a window restored maximised is placed here, so that it
  // comes back where it was before it was maximised.
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool is_default() const { return *this == WindowStateEntry{}; }
  friend bool operator==(const WindowStateEntry&, const WindowStateEntry&) = default;
};

using WindowStateTable = std::map<std::string, WindowStateEntry, std::less<>>;

// The file holds one JSON object from label to entry. A file that is not JSON, is not an object,
// or has any entry that is not an object with all ten members of the right type and range gives
// an empty table: the whole file or nothing, so a damaged file never yields a half-restored
// window. Unknown members are ignored.
WindowStateTable parse_window_state(std::string_view text);

// Two blanks of indentation, ": " after each key, one member per line, members in a fixed order.
std::string serialize_window_state(const WindowStateTable& table);

// Missing, unreadable or malformed files give an empty table.
WindowStateTable read_window_state_file(const std::filesystem::path& path);

// Creates the directory when it is missing and replaces the file atomically.
Result<void> write_window_state_file(const std::filesystem::path& path,
                                     const WindowStateTable& table);

// The entry for `label` when there is one worth applying (present and not all-default).
std::optional<WindowStateEntry> usable_entry(const WindowStateTable& table, std::string_view label);

struct MonitorRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What to do to a newly created window, to be carried out in member order: decorations first
// (they change the frame the position refers to), then position, size, maximise, full screen.
// Unset members are left alone.
struct WindowStatePlan {
  std::optional<bool> decorated;
  std::optional<WindowPosition> position;
  std::optional<WindowSize> size;
  bool maximize = false;  // only ever maximises; a window is never unmaximised here
  std::optional<bool> fullscreen;
  std::optional<bool> visible;

  bool empty() const {
    return !decorated && !position && !size && !maximize && !fullscreen && !visible;
  }
};

// The position is restored only when the saved rectangle still touches a connected monitor (one
// of its corners lies on one), so a window saved on a monitor that is gone does not open out of
// sight. A maximised entry is placed at prev_x/prev_y, which must pass the same test. A size with
// a zero side is not applied.
WindowStatePlan plan_window_state(const WindowStateEntry& entry, WindowStateFlags flags,
                                  std::span<const MonitorRect> monitors);

// A move, unless the window is minimised or the position is the one already recorded: the old
// position becomes prev_x/prev_y. While the window is maximised or full screen, prev_x/prev_y
// keep the last position the window had as a normal window once it has left it: the window
// manager moves a window more than once on the way there (its frame changes too), and the place
// to restore it to is the one it had before. `recorded_normal` says whether the entry's x/y were
// recorded while the window was normal.
WindowStateEntry on_moved(WindowStateEntry entry, std::int32_t new_x, std::int32_t new_y,
                          bool minimized, bool maximized_or_fullscreen = false,
                          bool recorded_normal = true);

// A resize, unless the window is minimised, maximised or full screen: in those states the size
// is not the one the window should come back with.
WindowStateEntry on_resized(WindowStateEntry entry, std::uint32_t width, std::uint32_t height,
                            bool minimized, bool maximized, bool fullscreen = false);

// What the platform reads from a live window.
struct WindowSnapshot {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool visible = true;
};

// Records the kept properties of a live window: at creation when there is no usable entry, when
// the window is asked to close, and for windows still open at exit. Properties that are not kept
// stay as they were. The size is taken only from a normal window and the position only from one
// that is not minimised, by the same rules as on_resized and on_moved, so that closing a window
// while it is minimised, maximised or full screen keeps the size it had before.
WindowStateEntry capture(WindowStateEntry entry, const WindowSnapshot& window,
                         WindowStateFlags flags);

}  // namespace shell
