// Round trip of a trivial granted command awaited in a loop from a hosted page, through the real
// client launched in this process, against the engine's own fastest page-to-native round trip (a
// script message handler with reply) from a page of the same origin, in turns in the same run.
//
//   bridge_round_trip [--rounds N] [--calls N]
//
// Needs the online test world: both pages come from the HTTPS stand-in for the service.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* kStartPage = "https://zentrope.app/start";
constexpr const char* kClientPage = "https://zentrope.app/bench/bridge-client";
constexpr const char* kBarePage = "https://zentrope.app/bench/bridge-bare";
constexpr const char* kHandler = "bench";

// The page loop: a few untimed calls, then `calls` awaited one after the other, each checked
// against the answer `expected`.
std::string loop_body(const std::string& call, const std::string& expected, int calls) {
  return "const call = () => " + call +
         ";"
         "for (let i = 0; i < 200; i++) await call();"
         "const start = performance.now();"
         "for (let i = 0; i < " +
         std::to_string(calls) +
         "; i++) {"
         "  const v = await call();"
         "  if (v !== " +
         nlohmann::json(expected).dump() +
         ") throw new Error('unexpected answer ' + JSON.stringify(v));"
         "}"
         "const ms = performance.now() - start;"
         "return {ms, visibility: document.visibilityState};";
}

gboolean answer_bare(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "Zentrope");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

struct BareView {
  GtkWindow* window;
  WebKitWebView* view;
};

// A plain web view in the engine's default context: no extension, no page scripts, no sandbox.
BareView open_bare_view() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received", G_CALLBACK(answer_bare), nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  return {GTK_WINDOW(window), WEBKIT_WEB_VIEW(view)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "bridge_round_trip: %s\n", why.c_str());
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  int calls = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (flag == "--calls") {
      calls = std::atoi(argv[i + 1]);
    } else {
      fail("usage: bridge_round_trip [--rounds N] [--calls N]");
    }
  }
  if (rounds < 1 || calls < 1) fail("rounds and calls must be positive");

  shell::App app = testing_support::launch_client();
  const shell::Window& main_window = *app.get_window("main");
  WebKitWebView* client = testing_support::webview_of(main_window);
  // The start page moves on to the service by itself; let it, so it cannot cut our page short.
  if (!testing_support::wait_for_page(client, kStartPage, 30s)) {
    fail("the client did not reach " + std::string(kStartPage) + " (online test world?)");
  }
  webkit_web_view_load_uri(client, kClientPage);
  if (!testing_support::wait_for_page(client, kClientPage)) fail("client page did not load");

  BareView bare = open_bare_view();
  webkit_web_view_load_uri(bare.view, kBarePage);
  if (!testing_support::wait_for_page(bare.view, kBarePage)) fail("bare page did not load");

  const std::string name = "window.__SHELL__.invoke('plugin:app|name')";
  // The same path up to the access check, which refuses it: what is left is the command's own
  // work and its answer.
  const std::string refused = "window.__SHELL__.invoke('no_such_command').then(v => v, e => e)";
  const std::string posted =
      "window.webkit.messageHandlers." + std::string(kHandler) + ".postMessage('name')";
  GtkWindow* client_window = testing_support::gtk_window_of(main_window);
  struct Side {
    const char* name;
    WebKitWebView* view;
    GtkWindow* window;
    std::string loop;
    std::vector<double> us_per_call;
  };
  std::vector<Side> sides = {
      {"client", client, client_window, loop_body(name, "Zentrope", calls), {}},
      {"refused",
       client,
       client_window,
       loop_body(refused, "Command no_such_command not allowed by ACL", calls),
       {}},
      {"bare", bare.view, bare.window, loop_body(posted, "Zentrope", calls), {}},
  };
  for (int round = 1; round <= rounds; ++round) {
    for (Side& side : sides) {
      gtk_window_present(side.window);
      testing_support::spin_for(100ms);
      auto result =
          testing_support::eval_json(side.view, "(async () => {" + side.loop + "})()", 120s);
      if (!result || !result->contains("ms")) fail(std::string(side.name) + " loop failed");
      double us = (*result)["ms"].get<double>() * 1000.0 / calls;
      side.us_per_call.push_back(us);
      std::printf("round %d  %-8s %8.1f us/call  (page %s)\n", round, side.name, us,
                  (*result)["visibility"].get<std::string>().c_str());
      std::fflush(stdout);
    }
  }

  const double bare_us = median(sides.back().us_per_call);
  const double bare_best =
      *std::min_element(sides.back().us_per_call.begin(), sides.back().us_per_call.end());
  std::printf("\n%d rounds of %d awaited calls; ratios against bare\n", rounds, calls);
  std::printf("%-8s %14s %10s %8s %12s %8s\n", "side", "median us/call", "calls/s", "ratio",
              "best us/call", "ratio");
  for (const Side& side : sides) {
    double us = median(side.us_per_call);
    double best = *std::min_element(side.us_per_call.begin(), side.us_per_call.end());
    std::printf("%-8s %14.1f %10.0f %8.2f %12.1f %8.2f\n", side.name, us, 1e6 / us, us / bare_us,
                best, best / bare_best);
  }
  std::fflush(stdout);
  // The engine's processes go with ours; tearing the application down buys nothing here.
  std::_Exit(0);
}
