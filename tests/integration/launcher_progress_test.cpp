// Export progress on the desktop's launcher entry, observed on the session bus through a stand-in
// launcher, and the commands' answers when no launcher runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

// ZENTROPE_TEST_WORLD has to be set in the environment before this is called.
std::filesystem::path world() {
  return std::getenv("ZENTROPE_TEST_WORLD");
}

// Starts the stand-in launcher on the test bus and waits until it owns its name. Debian's own
// Python has the D-Bus bindings.
void start_fake_launcher(const std::filesystem::path& log) {
  std::filesystem::path ready = world() / "launcher.ready";
  std::string script = std::string(ZENTROPE_TEST_SUPPORT_DIR) + "/fake_unity_launcher.py";
  std::string cmd = "/usr/bin/python3 " + script + " " + log.string() + " " + ready.string() + " &";
  // The trailing & makes the shell return at once, so status 0 only says that the command was
  // handed over. The ready file is the real sign that the launcher is up.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Gives up after 10 seconds, checking every 20 ms; the assertion below then reports a launcher
  // that never got ready.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(ready));
}

// Reads the whole log afresh on each call, one JSON document per line, so pollers see new entries.
// A log that does not exist yet gives an empty list.
std::vector<nlohmann::json> updates(const std::filesystem::path& log) {
  std::vector<nlohmann::json> out;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

const nlohmann::json kResolvedNull = {{"ok", true}, {"value", nullptr}};

}  // namespace

TEST(Offline, ExportProgressReachesTheLauncherEntry) {
  std::filesystem::path log = world() / "launcher.log";
  start_fake_launcher(log);
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "app://localhost/"));

  EXPECT_EQ(call_from_page(view, "set_export_progress", "{progress: 0.42}"), kResolvedNull);
  // Looks for a match anywhere in the log, not just in the last entry.
  auto shown = [&](double progress, bool visible) {
    return spin_until(
        [&] {
          for (auto& u : updates(log)) {
            if (u["app_uri"] == "application://Zentrope.desktop" &&
                u.value("progress", -1.0) == progress &&
                u.value("progress_visible", !visible) == visible) {
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(10));
  };
  EXPECT_TRUE(shown(0.42, true));

  EXPECT_EQ(call_from_page(view, "clear_export_progress"), kResolvedNull);
  EXPECT_TRUE(spin_until(
      [&] {
        auto all = updates(log);
        // Only the newest entry counts here, since earlier ones showed the bar. The empty check
        // guards back(), and a missing field reads as still visible.
        return !all.empty() && all.back().value("progress_visible", true) == false;
      },
      std::chrono::seconds(10)));
}

TEST(Offline, WithoutALauncherEveryCommandStillResolvesWithNull) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "app://localhost/"));
  EXPECT_EQ(call_from_page(view, "clear_export_progress"), kResolvedNull);
  // Values inside the range 0 to 1, at both its ends and far outside it must all resolve with
  // null. They are kept as text so that they reach the page exactly as written.
  for (const char* progress : {"0.42", "1.5", "-3", "1e300", "0", "1"}) {
    EXPECT_EQ(
        call_from_page(view, "set_export_progress", std::string("{progress: ") + progress + "}"),
        kResolvedNull)
        << progress;
  }
  for (const char* cmd : {"clear_export_progress", "prevent_sleep", "allow_sleep"}) {
    EXPECT_EQ(call_from_page(view, cmd), kResolvedNull) << cmd;
  }
}
