// Tools for tests that drive hosted pages and the desktop around them: calls from the page,
// stand-in peers started from the test, and external programs (xdotool, xprop, xclip) run while the
// main loop keeps serving the client.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// {ok, value} of `__SHELL__.invoke(cmd, args)` made from the page's top frame; `args` is script.
nlohmann::json call_from_page(WebKitWebView* view, const std::string& cmd,
                              const std::string& args = "{}");
inline nlohmann::json resolved(nlohmann::json value) {
  return {{"ok", true}, {"value", std::move(value)}};
}
inline nlohmann::json rejected(nlohmann::json value) {
  return {{"ok", false}, {"value", std::move(value)}};
}

// The value of `script` in the page's top frame; getting none fails the test (and gives null).
nlohmann::json page_value(WebKitWebView* view, const std::string& script);
// Runs the main loop until the page's `window.__hits` list holds `n` entries.
bool wait_for_page_hits(WebKitWebView* view, std::size_t n);

// Loads `url` in the view and waits until it has finished loading.
bool go(WebKitWebView* view, const std::string& url);

// The test world's private folder.
std::filesystem::path test_world();

// Starts tests/support/<script> LOG READY EXTRA... with /usr/bin/python3 (Debian's, with the D-Bus
// bindings) and waits until it has created the ready file.
bool start_stand_in(const std::string& script, const std::filesystem::path& log,
                    const std::vector<std::string>& extra = {});

struct ToolRun {
  int status = -1;  // the exit status; -1 when it did not end in time
  std::string out;
};
// Runs a program with an argument vector, writing `input` to its standard input, while the main
// loop runs (the program may need the client to answer, as a clipboard reader does).
// With `capture` false its output is dropped, for programs that leave a child running (xclip -i).
ToolRun run_tool(const std::vector<std::string>& argv, const std::string& input = {},
                 bool capture = true, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// JSON lines of a log file written by a stand-in.
std::vector<nlohmann::json> json_lines(const std::filesystem::path& log);

}  // namespace testing_support
