// A deep link that reaches the main window while its start page still waits for a slow
// service's answer to the probe (every page of this world is answered 3 s after it is asked
// for). The link is handed over as the bus thread does it, at chosen moments around the
// probe's answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "src/lib/deep_link.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr double kAnswerDelay = 3.0;
constexpr const char* kStudio = "https://zentrope.app/studio";

double now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// When the stand-in received a GET of `path`, by its own clock.
std::optional<double> requested_at(const std::string& path) {
  for (const nlohmann::json& request : stand_in_requests()) {
    if (request.value("method", "") == "GET" && request.value("path", "") == path) {
      return request["time"].get<double>();
    }
  }
  return std::nullopt;
}

void clear_request_log() {
  std::ofstream(std::getenv("ZENTROPE_STANDIN_LOG"), std::ios::trunc);
}

bool offline_shown(WebKitWebView* view) {
  auto shown = eval_json(view,
                         "!!document.getElementById('offline') && "
                         "!document.getElementById('offline').hidden");
  return shown && *shown == true;
}

// Opens the start page (anew after the first round), waits for its probe and hands the link
// over `offset` after the probe's answer is due. When `look_for_offline`, returns whether the
// start page shows its offline notice a second after the link came, while the link's page is
// still loading (the engine aborts the probe as the link's navigation starts).
bool hand_over_link_during_probe(const shell::App& app, WebKitWebView* view,
                                 std::chrono::milliseconds offset, bool first_round,
                                 bool look_for_offline) {
  clear_request_log();
  if (!first_round) webkit_web_view_load_uri(view, "app://localhost/index.html");
  EXPECT_TRUE(spin_until([] { return requested_at("/favicon.ico").has_value(); }));
  double due = requested_at("/favicon.ico").value_or(now()) + kAnswerDelay +
               std::chrono::duration<double>(offset).count();
  std::thread bus_thread([&app, due] {
    std::this_thread::sleep_for(std::chrono::duration<double>(due - now()));
    zentrope_desktop_lib::handle_second_instance(app, {"zentrope-desktop", "zentrope://p/studio"},
                                                 "/");
  });
  bool offline = false;
  if (look_for_offline) {
    spin_until([due] { return now() >= due + 1.0; });
    offline = offline_shown(view);
  }
  spin_until([&] { return current_uri(view) == kStudio && !webkit_web_view_is_loading(view); });
  bus_thread.join();
  return offline;
}

}  // namespace

TEST(Slow, ALinkDuringTheProbeWinsOverTheHandOver) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  // Early in the wait, and then about when the probe's answer arrives, where a hand-over can
  // start while the link's navigation is still being decided on.
  const std::chrono::milliseconds offsets[] = {-1500ms, -6ms, -3ms, -1ms, 0ms, 1ms,
                                               2ms,     3ms,  4ms,  6ms,  9ms};
  bool first_round = true;
  for (std::chrono::milliseconds offset : offsets) {
    SCOPED_TRACE("link " + std::to_string(offset.count()) + " ms after the probe's answer");
    bool early = offset <= -1000ms;
    bool offline = hand_over_link_during_probe(app, view, offset, first_round, early);
    first_round = false;
    EXPECT_FALSE(offline) << "the offline notice showed while the link was loading";
    EXPECT_EQ(current_uri(view), kStudio);
    // A hand-over that was asked for must not load after the link: the stand-in answers it
    // 3 s after it was asked for.
    if (auto handed = requested_at("/start")) {
      spin_for(std::chrono::milliseconds(
          static_cast<int>((*handed + kAnswerDelay + 0.5 - now()) * 1000)));
    }
    EXPECT_EQ(current_uri(view), kStudio);
  }
}
