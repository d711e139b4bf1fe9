// In-process test host: builds the client's application from its real definition (or a test's
// own), launches it without handing the loop over, and lets the test drive the main loop and
// read the page.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"

namespace testing_support {

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or `timeout` passes; returns whether it held.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s);
// Runs the main loop for `duration`.
void spin_for(std::chrono::milliseconds duration);

// Evaluates `expression` in the page's top frame and returns its value as JSON, or nothing when
// the script throws or the value cannot be serialised. Promises are awaited.
std::optional<nlohmann::json> eval_json(WebKitWebView* view, const std::string& expression,
                                        std::chrono::milliseconds timeout = 10s);

std::string current_uri(WebKitWebView* view);
WebKitWebView* webview_of(const shell::Window& window);
GtkWindow* gtk_window_of(const shell::Window& window);

// The client's definition with its real start page.
shell::AppDefinition client_definition();

// Builds the application with the client's services and handlers: the services have started,
// the windows do not exist yet. `customise` may add to the builder before it builds (a test's own
// service, another setup hook).
shell::App build_client(shell::AppDefinition definition = client_definition(),
                        const std::function<void(shell::AppBuilder&)>& customise = {});

// Builds the application and launches it.
shell::App launch_client(shell::AppDefinition definition = client_definition());

// Waits until the main web view has finished loading a page whose address starts with `prefix`.
bool wait_for_page(WebKitWebView* view, const std::string& prefix,
                   std::chrono::milliseconds timeout = 20s);

// The test world's request log of the HTTPS stand-in (one JSON object per request).
std::vector<nlohmann::json> stand_in_requests();

}  // namespace testing_support
