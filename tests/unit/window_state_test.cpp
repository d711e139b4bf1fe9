/*
 * Follows saved window geometry through its whole life. Window events and snapshots update an
 * entry, a table of entries by window name is written to and read from a JSON file, and a usable
 * entry is turned into a plan of what to apply on the monitors present. Flags choose which
 * properties take part, both when capturing and when planning. Damaged input yields an empty table
 * instead of an error, while a failed write is reported. Most tests start from one sample entry
 * and change just the fields they are about.
 */
#include "shell/core/window_state.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {
namespace {

// VISIBLE is left out on purpose: with these flags a plan has no visibility and a capture does not
// record it.
constexpr WindowStateFlags kProgramFlags =
    WindowStateFlags::SIZE | WindowStateFlags::POSITION | WindowStateFlags::MAXIMIZED |
    WindowStateFlags::DECORATIONS | WindowStateFlags::FULLSCREEN;

// Binary mode keeps the bytes as written, so comparisons also catch changed line endings.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Nearly every field differs from its default, and the current and previous positions differ from
// each other, so a swapped or forgotten member shows up. The negative x covers a window that hangs
// over the left screen edge.
WindowStateEntry sample_entry() {
  WindowStateEntry e;
  e.width = 1280;
  e.height = 800;
  e.x = -40;
  e.y = 60;
  e.prev_x = 100;
  e.prev_y = 120;
  e.maximized = false;
  e.visible = true;
  e.decorated = false;
  e.fullscreen = true;
  return e;
}

// Default does not mean all zero: a fresh entry is visible and decorated, and is_default compares
// against those values.
TEST(WindowStateEntryTest, DefaultEntryIsTheAllDefaultEntry) {
  WindowStateEntry e;
  EXPECT_TRUE(e.is_default());
  EXPECT_TRUE(e.visible);
  EXPECT_TRUE(e.decorated);
  e.visible = false;  // not kept, but it still makes the entry a real one
  EXPECT_FALSE(e.is_default());
}

// Pins the exact text: two-space indentation, a fixed member order and no line feed after the last
// brace.
TEST(WindowStateFileTest, SerializesInFixedPrettyFormat) {
  WindowStateTable table{{"main", sample_entry()}};
  EXPECT_EQ(serialize_window_state(table),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1280,\n"
            "    \"height\": 800,\n"
            "    \"x\": -40,\n"
            "    \"y\": 60,\n"
            "    \"prev_x\": 100,\n"
            "    \"prev_y\": 120,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": false,\n"
            "    \"fullscreen\": true\n"
            "  }\n"
            "}");
}

TEST(WindowStateFileTest, RoundTripsThroughTextAndFile) {
  WindowStateEntry extremes;
  extremes.width = 4294967295u;
  extremes.height = 1;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
  // literal would not give an int expression.
  extremes.x = -2147483647 - 1;
  extremes.y = 2147483647;
  extremes.maximized = true;
  extremes.visible = false;
  WindowStateTable table{{"main", sample_entry()}, {"other", extremes}};

  // Width and height are unsigned and the coordinates signed, so the extremes prove that both full
  // 32-bit ranges survive the text form.
  EXPECT_EQ(parse_window_state(serialize_window_state(table)), table);

  testing_support::TempDir dir("window-state-test");
  // The configuration directory may not exist yet: the write creates it.
  auto path = dir.path() / "config" / "app.zentrope.desktop" / ".window-state.json";
  ASSERT_TRUE(write_window_state_file(path, table).ok());
  EXPECT_EQ(read_window_state_file(path), table);

  // A rewrite replaces the whole file and leaves no temporary file beside it.
  WindowStateTable smaller{{"main", extremes}};
  // The first file held two windows. Reading back just "main" shows that the old content is
  // neither merged nor left as a tail.
  ASSERT_TRUE(write_window_state_file(path, smaller).ok());
  EXPECT_EQ(read_window_state_file(path), smaller);
  EXPECT_EQ(read_text(path),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 4294967295,\n"
            "    \"height\": 1,\n"
            "    \"x\": -2147483648,\n"
            "    \"y\": 2147483647,\n"
            "    \"prev_x\": 0,\n"
            "    \"prev_y\": 0,\n"
            "    \"maximized\": true,\n"
            "    \"visible\": false,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}");
  // Lists the whole directory, so a leftover would be found under whatever name it had.
  std::vector<std::filesystem::path> files;
  for (const auto& f : std::filesystem::directory_iterator(path.parent_path())) {
    files.push_back(f.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::filesystem::path>{".window-state.json"});
}

// One entry's JSON with every member valid, except `member`, which gets the raw text `raw`
// (or is left out when `raw` is null).
std::string entry_json(std::string_view member = {}, const char* raw = "") {
  const std::pair<std::string_view, const char*> members[] = {{"width", "1"},
                                                              {"height", "2"},
                                                              {"x", "3"},
                                                              {"y", "4"},
                                                              {"prev_x", "5"},
                                                              {"prev_y", "6"},
                                                              {"maximized", "false"},
                                                              {"visible", "true"},
                                                              {"decorated", "true"},
                                                              {"fullscreen", "false"}};
  std::string out;
  for (const auto& [name, value] : members) {
    const char* text = name == member ? raw : value;
    if (text == nullptr) continue;
    // Whether to open the object or add a comma depends on what was written so far, not on the
    // index, so leaving out the first member still gives valid JSON.
    out += (out.empty() ? "{\"" : ", \"") + std::string(name) + "\": " + text;
  }
  return out + "}";
}

TEST(WindowStateFileTest, UnusableInputGivesEmptyTable) {
  // Proves that the unaltered template parses. Each failure below that is built from it is
  // therefore due to its one changed member.
  ASSERT_EQ(parse_window_state(R"({"main": )" + entry_json() + "}").size(), 1u);
  // The out-of-range numbers are picked to catch silent narrowing: cut to 32 bits, a width of
  // 4294967296 would become 0, and an x of 18446744073709551615 would become -1, a believable
  // coordinate.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty text", ""},
      {"not JSON", "width=800"},
      {"truncated", R"({"main": {"width": 800,)"},
      {"an array", "[]"},
      {"a number", "42"},
      {"entry not an object", R"({"main": [1, 2]})"},
      {"member missing", R"({"main": )" + entry_json("height", nullptr) + "}"},
      {"width as text", R"({"main": )" + entry_json("width", "\"800\"") + "}"},
      {"negative width", R"({"main": )" + entry_json("width", "-1") + "}"},
      {"fractional width", R"({"main": )" + entry_json("width", "1.5") + "}"},
      {"width beyond 32 bits", R"({"main": )" + entry_json("width", "4294967296") + "}"},
      {"x beyond 32 bits", R"({"main": )" + entry_json("x", "2147483648") + "}"},
      {"x below 32 bits", R"({"main": )" + entry_json("x", "-2147483649") + "}"},
      {"x beyond 64 bits", R"({"main": )" + entry_json("x", "18446744073709551615") + "}"},
      {"flag as number", R"({"main": )" + entry_json("maximized", "0") + "}"},
      {"flag as null", R"({"main": )" + entry_json("fullscreen", "null") + "}"},
      // One bad entry spoils the file: no window is restored from a damaged one.
      {"one good, one bad",
       R"({"main": )" + entry_json() + R"(, "other": )" + entry_json("y", "\"4\"") + "}"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(parse_window_state(c.text).empty()) << c.what;
  }
}

// An extra member such as "scale" is tolerated, whereas a missing one spoils the file. A file with
// added members therefore stays readable.
TEST(WindowStateFileTest, IgnoresUnknownMembers) {
  auto table = parse_window_state(
      R"({"main": {"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":true,)"
      R"("visible":true,"decorated":true,"fullscreen":false,"scale":2}})");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.at("main").maximized);
}

TEST(WindowStateFileTest, MissingOrUnreadableFileGivesEmptyTable) {
  testing_support::TempDir dir("window-state-test");
  EXPECT_TRUE(read_window_state_file(dir.path() / "absent.json").empty());
  EXPECT_TRUE(read_window_state_file(dir.path()).empty());  // a directory
}

TEST(WindowStateFileTest, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir("window-state-test");
  // Both fail for root too: a directory cannot be replaced by a file, nor created under one.
  std::filesystem::create_directories(dir.path() / "occupied" / "child");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // writes are tried.
  std::ofstream(dir.path() / "plain-file") << "x";
  // The first target is a directory with content, the second has a regular file as its parent.
  const std::filesystem::path targets[] = {dir.path() / "occupied",
                                           dir.path() / "plain-file" / ".window-state.json"};
  for (const auto& target : targets) {
    EXPECT_FALSE(write_window_state_file(target, {{"main", sample_entry()}}).ok()) << target;
  }
  std::vector<std::filesystem::path> left;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(f.path().filename());
  }
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::filesystem::path>{"occupied", "plain-file"}));
  // The file that stood in the way must not be damaged by the failed attempt.
  EXPECT_EQ(read_text(dir.path() / "plain-file"), "x");
}

// A caller gets the same nullopt for an entry with nothing recorded as for a window that is not in
// the table.
TEST(WindowStateTableTest, AllDefaultEntryCountsAsAbsent) {
  WindowStateTable table{{"main", WindowStateEntry{}}, {"other", sample_entry()}};
  EXPECT_EQ(usable_entry(table, "main"), std::nullopt);
  EXPECT_EQ(usable_entry(table, "missing"), std::nullopt);
  EXPECT_EQ(usable_entry(table, "other"), sample_entry());
  // The default entry gives an empty plan even with the program's flags set, so its zeros never
  // move or shrink a window.
  EXPECT_TRUE(plan_window_state(WindowStateEntry{}, kProgramFlags, {}).empty());
}

// Each is x, y, width, height. The two stand side by side: the first covers x 0 to 1919, the
// second 1920 to 4479 and is 360 pixels taller.
const MonitorRect kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};

TEST(WindowStatePlanTest, AppliesEverythingKeptInOrderForAnOnScreenWindow) {
  // The right edge is at -40 + 1280 = 1240, which lies on the first monitor, so the negative x
  // does not prevent placement.
  WindowStateEntry e = sample_entry();  // (-40, 60): the top-right corner is on screen
  WindowStatePlan plan = plan_window_state(e, kProgramFlags, kMonitors);
  EXPECT_EQ(plan.decorated, false);
  EXPECT_EQ(plan.position, (WindowPosition{-40, 60}));
  EXPECT_EQ(plan.size, (WindowSize{1280, 800}));
  EXPECT_FALSE(plan.maximize);
  EXPECT_EQ(plan.fullscreen, true);
  EXPECT_EQ(plan.visible, std::nullopt);  // visibility is not kept
}

TEST(WindowStatePlanTest, PositionNeedsACornerOnAMonitor) {
  // Edges are worked out as position plus size: -799 + 800 = 1 puts a corner just on screen. Row
  // 1080 is already past the first monitor, whose last row is 1079. With x 0 and width 1900 the
  // window ends before 1920, so the taller second monitor does not help. In the extreme case the
  // sum is 6442450942, which needs more than 32 bits.
  const struct {
    const char* what;
    std::int32_t x, y;
    std::uint32_t w, h;
    bool applied;
  } cases[] = {
      {"inside the first", 100, 100, 800, 600, true},
      {"only bottom-right corner on screen", -799, -599, 800, 600, true},
      {"spanning both monitors", 1500, 100, 800, 600, true},
      {"on the second monitor only", 3000, 1000, 800, 600, true},
      {"left of everything", -2000, 100, 800, 600, false},
      {"below the first, beside none", 100, 1080, 800, 600, false},
      {"below the first monitor's reach", 0, 1200, 1900, 100, false},
      {"far away", 100000, 100000, 800, 600, false},
      {"extreme coordinates", 2147483647, 2147483647, 4294967295u, 4294967295u, false},
  };
  for (const auto& c : cases) {
    WindowStateEntry e;
    e.x = c.x;
    e.y = c.y;
    e.width = c.w;
    e.height = c.h;
    WindowStatePlan plan = plan_window_state(e, kProgramFlags, kMonitors);
    EXPECT_EQ(plan.position.has_value(), c.applied) << c.what;
  }
  WindowStateEntry e = sample_entry();
  EXPECT_FALSE(plan_window_state(e, kProgramFlags, {}).position) << "no monitors";
}

TEST(WindowStatePlanTest, OffScreenWindowGetsAllButPosition) {
  WindowStateEntry e = sample_entry();
  e.x = 10000;
  e.y = 10000;
  e.maximized = true;
  WindowStatePlan plan = plan_window_state(e, kProgramFlags, kMonitors);
  // The previous position (100, 120) would be on screen, and the window is maximised, yet no
  // position is planned: the current position has to be visible as well.
  EXPECT_EQ(plan.position, std::nullopt);
  EXPECT_EQ(plan.decorated, false);
  EXPECT_EQ(plan.size, (WindowSize{1280, 800}));
  EXPECT_TRUE(plan.maximize);
  EXPECT_EQ(plan.fullscreen, true);
}

// A maximised window's current position is just the monitor corner. The plan uses the previous
// one, so that unmaximising returns the window to where it was.
TEST(WindowStatePlanTest, MaximisedWindowIsPlacedAtPreviousPosition) {
  WindowStateEntry e;
  e.width = 800;
  e.height = 600;
  e.x = 0;
  e.y = 0;
  e.prev_x = 300;
  e.prev_y = 200;
  e.maximized = true;
  WindowStatePlan plan = plan_window_state(e, kProgramFlags, kMonitors);
  EXPECT_EQ(plan.position, (WindowPosition{300, 200}));
  EXPECT_TRUE(plan.maximize);

  // Unmaximising would otherwise bring it back out of sight.
  e.prev_x = -5000;
  // The current position (0, 0) is still on screen here. The previous one is not, as its right
  // edge is at -5000 + 800 = -4200, and that alone drops the position.
  EXPECT_EQ(plan_window_state(e, kProgramFlags, kMonitors).position, std::nullopt);
}

TEST(WindowStatePlanTest, FlagsGateEachStep) {
  WindowStateEntry e = sample_entry();
  e.maximized = true;
  // The entry has values for every step, so an empty plan can only come from the flags.
  WindowStatePlan none = plan_window_state(e, WindowStateFlags::NONE, kMonitors);
  EXPECT_TRUE(none.empty());

  WindowStatePlan size_only = plan_window_state(e, WindowStateFlags::SIZE, kMonitors);
  EXPECT_EQ(size_only.size, (WindowSize{1280, 800}));
  EXPECT_FALSE(size_only.position || size_only.decorated || size_only.fullscreen ||
               size_only.maximize || size_only.visible);

  // Without the maximised flag the position is the plain saved one.
  WindowStatePlan no_max = plan_window_state(e, WindowStateFlags::POSITION, kMonitors);
  // The entry is still marked maximised, but with that flag off the plan ignores it and does not
  // switch to the previous position (100, 120).
  EXPECT_EQ(no_max.position, (WindowPosition{-40, 60}));
  EXPECT_FALSE(no_max.maximize);

  EXPECT_EQ(plan_window_state(e, WindowStateFlags::VISIBLE, kMonitors).visible, true);
}

// Zero width and height mean that no size is known. The other properties are still applied.
TEST(WindowStatePlanTest, ZeroSizeIsNotApplied) {
  WindowStateEntry e;
  e.decorated = false;  // a real entry whose size was never recorded
  WindowStatePlan plan = plan_window_state(e, kProgramFlags, kMonitors);
  EXPECT_EQ(plan.size, std::nullopt);
  EXPECT_EQ(plan.decorated, false);
}

TEST(WindowStateUpdateTest, MoveShiftsPreviousPositionUnlessMinimised) {
  WindowStateEntry e = sample_entry();
  // The position being left, (-40, 60), becomes the previous one, replacing (100, 120).
  WindowStateEntry moved = on_moved(e, 500, 400, /*minimized=*/false);
  EXPECT_EQ(moved.prev_x, -40);
  EXPECT_EQ(moved.prev_y, 60);
  EXPECT_EQ(moved.x, 500);
  EXPECT_EQ(moved.y, 400);
  // A minimised window's reported position says nothing about where it belongs, so the whole entry
  // stays as it was.
  EXPECT_EQ(on_moved(e, -32000, -32000, /*minimized=*/true), e);
}

TEST(WindowStateUpdateTest, MovesOnTheWayToMaximisedKeepTheNormalPosition) {
  WindowStateEntry e = sample_entry();
  // A report of the position already recorded is no move.
  EXPECT_EQ(on_moved(e, e.x, e.y, /*minimized=*/false), e);

  // As a window manager maximises a window: the frame changes first, then the window moves to
  // the work area's corner. Both moves come while the window is already maximised.
  struct Move {
    std::int32_t x, y;
    bool maximized;
  };
  const Move moves[] = {{-41, 59, true}, {0, 0, true}};
  // Says whether the position now in the entry was recorded while the window was normal. The
  // caller keeps it between moves, because the entry itself has no such field.
  bool recorded_normal = true;
  WindowStateEntry now = e;
  for (const Move& m : moves) {
    WindowStateEntry moved = on_moved(now, m.x, m.y, false, m.maximized, recorded_normal);
    // The first move stores (-40, 60) as previous and clears this value. The second then leaves
    // the previous position alone; otherwise it would become (-41, 59), the passing frame change.
    // A report that changes nothing must not touch the value.
    if (moved.x != now.x || moved.y != now.y) recorded_normal = !m.maximized;
    now = moved;
  }
  EXPECT_EQ(now.x, 0);
  EXPECT_EQ(now.y, 0);
  EXPECT_EQ(now.prev_x, e.x);
  EXPECT_EQ(now.prev_y, e.y);

  // Back to normal, the usual rule holds again.
  WindowStateEntry restored = on_moved(now, e.x, e.y, false, false, recorded_normal);
  EXPECT_EQ(restored.x, e.x);
  EXPECT_EQ(restored.prev_x, 0);
}

TEST(WindowStateUpdateTest, ResizeRecordsOnlyANormalWindow) {
  // Each refused case sets a single flag, so every one of the three states is shown to block
  // recording by itself.
  const struct {
    bool minimized, maximized, fullscreen, recorded;
  } cases[] = {
      {false, false, false, true},
      {true, false, false, false},
      {false, true, false, false},
      {false, false, true, false},
  };
  for (const auto& c : cases) {
    WindowStateEntry e =
        on_resized(sample_entry(), 1920, 1080, c.minimized, c.maximized, c.fullscreen);
    EXPECT_EQ(e.width == 1920 && e.height == 1080, c.recorded)
        << c.minimized << c.maximized << c.fullscreen;
  }
}

TEST(WindowStateUpdateTest, CaptureKeepsNormalGeometryOfMinimisedOrMaximisedWindow) {
  WindowStateEntry normal = sample_entry();
  // Cleared so that the fullscreen value checked at the end can only come from the snapshot.
  normal.fullscreen = false;

  // The fields go by position: width, height, x, y, then minimised, maximised, fullscreen,
  // decorated and visible. A maximised window keeps its saved size of 1280 by 800 but takes the
  // new x.
  WindowSnapshot maximised{1920, 1080, 0, 0, false, true, false, false, true};
  WindowStateEntry e = capture(normal, maximised, kProgramFlags);
  EXPECT_EQ(e.width, 1280u);
  EXPECT_EQ(e.height, 800u);
  EXPECT_EQ(e.x, 0);
  EXPECT_TRUE(e.maximized);

  // Here both size and position are kept, since a minimised window has neither in a useful sense.
  WindowSnapshot minimised{160, 30, -32000, -32000, true, false, false, false, true};
  e = capture(normal, minimised, kProgramFlags);
  EXPECT_EQ(e.width, 1280u);
  EXPECT_EQ(e.x, -40);
  EXPECT_FALSE(e.maximized);

  // The monitor-sized width of 2560 must not replace the normal 1280, or leaving fullscreen after
  // a restart would have no normal size to return to.
  WindowSnapshot fullscreen{2560, 1440, 1920, 0, false, false, true, false, true};
  e = capture(normal, fullscreen, kProgramFlags);
  EXPECT_EQ(e.width, 1280u);
  EXPECT_TRUE(e.fullscreen);
}

TEST(WindowStateUpdateTest, CaptureRecordsKeptPropertiesButNotVisibility) {
  WindowSnapshot window{1024, 768, 10, 20, false, false, false, false, /*visible=*/false};
  WindowStateEntry e = capture(WindowStateEntry{}, window, kProgramFlags);
  EXPECT_EQ(e.width, 1024u);
  EXPECT_EQ(e.height, 768u);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
  EXPECT_EQ(e.prev_x, 0);
  EXPECT_FALSE(e.decorated);
  // The window is hidden, yet the entry stays visible because the flags leave visibility out.
  EXPECT_TRUE(e.visible);

  EXPECT_FALSE(capture(WindowStateEntry{}, window, WindowStateFlags::VISIBLE).visible);
  // Without flags nothing is copied, so the entry stays default and counts as absent later.
  EXPECT_TRUE(capture(WindowStateEntry{}, window, WindowStateFlags::NONE).is_default());
}

}  // namespace
}  // namespace shell
