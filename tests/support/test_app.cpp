/*
 * Hosts the client in the test's own process, with the test in charge of the main loop.
 * build_client wires up the services, page commands and tray setup, and launch_client adds the
 * launch but returns instead of running the loop. From then on nothing in the client moves unless
 * the test turns the loop, which spin_until does for the waits here. eval_json relies on it to
 * turn WebKit's asynchronous script call into a plain return value.
 */
#include "tests/support/test_app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app-shell/start_page_assets.hpp"
#include "config/app_definition.hpp"
#include "shell/platform/app_core.hpp"
#include "src/lib/page_commands.hpp"
#include "src/lib/services.hpp"
#include "src/menu/zoom_state.hpp"
#include "src/tray/setup_app.hpp"

namespace testing_support {

// Tests the condition before the clock, so one that already holds succeeds even with a zero
// time-out. The tick also bounds each blocking turn; without it a quiet loop could sleep past the
// deadline.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  // The loop blocks between events, as the program's own does; a short tick wakes it for
  // conditions that change outside it (files other processes write).
  guint tick = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      held = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return held;
}

void spin_for(std::chrono::milliseconds duration) {
  // The condition never holds, so the deadline ends the wait.
  spin_until([] { return false; }, duration);
}

std::optional<nlohmann::json> eval_json(WebKitWebView* view, const std::string& expression,
                                        std::chrono::milliseconds timeout) {
  struct Outcome {
    bool done = false;
    std::optional<nlohmann::json> value;
  };
  auto* outcome = new Outcome;
  // The expression is awaited inside an async function and sent back as JSON text. Being wrapped
  // in parentheses, it must be an expression; several steps need the comma operator, as in "(a =
  // [], 0)", which gives 0.
  std::string body = "return JSON.stringify(await (async () => (" + expression + "))());";
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
          if (jsc_value_is_string(value)) {
            char* text = jsc_value_to_string(value);
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_discarded()) o->value = parsed;
            // JSON.stringify gives undefined for a value such as undefined itself; that counts as
            // a JSON null, not as a failure.
            g_free(text);
          } else if (jsc_value_is_undefined(value)) {
            o->value = nullptr;
          }
          g_object_unref(value);
        }
        if (error != nullptr) g_error_free(error);
        o->done = true;
      },
      outcome);
  bool finished = spin_until([&] { return outcome->done; }, timeout);
  if (!finished) return std::nullopt;  // leaks the outcome on purpose: the callback may still come
  auto value = outcome->value;
  delete outcome;
  return value;
}

std::string current_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

WebKitWebView* webview_of(const shell::Window& window) {
  return window.core()->webview;
}
GtkWindow* gtk_window_of(const shell::Window& window) {
  return window.core()->window;
}

shell::AppDefinition client_definition() {
  return zentrope_desktop_lib::config::build_app_definition(
      zentrope_desktop_lib::app_shell::start_page_assets());
}

shell::App build_client(shell::AppDefinition definition) {
  // Everything is registered before build; the setup hook receives the finished application.
  shell::AppBuilder builder;
  zentrope_desktop_lib::register_services(builder);
  builder.manage_emplace<zentrope_desktop_lib::menu::ZoomState>(1.0);
  builder.invoke_handler(zentrope_desktop_lib::handle_page_command);
  builder.setup([](const shell::App& app) {
    return zentrope_desktop_lib::setup_app(app, zentrope_desktop_lib::record_shortcut());
  });
  auto app = builder.build(std::move(definition));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    // There is no application to return, so the test process ends after the failure is recorded.
    std::abort();
  }
  return app.value();
}

shell::App launch_client(shell::AppDefinition definition) {
  shell::App app = build_client(std::move(definition));
  if (auto r = shell::launch(app); !r) {
    ADD_FAILURE() << r.error().message;
    std::abort();
  }
  return app;
}

bool wait_for_page(WebKitWebView* view, const std::string& prefix,
                   std::chrono::milliseconds timeout) {
  // Both halves are needed: an idle view may still show an earlier page, and the new address can
  // appear before loading ends. rfind from position 0 matches only at the start.
  return spin_until(
      [&] { return current_uri(view).rfind(prefix, 0) == 0 && !webkit_web_view_is_loading(view); },
      timeout);
}

// Gives an empty list when the log's variable is unset or the file can't be opened, and skips
// lines that don't parse.
std::vector<nlohmann::json> stand_in_requests() {
  std::vector<nlohmann::json> out;
  const char* path = std::getenv("ZENTROPE_STANDIN_LOG");
  if (path == nullptr) return out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded()) out.push_back(entry);
  }
  return out;
}

}  // namespace testing_support
