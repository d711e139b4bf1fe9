#include "tests/support/page_tools.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/test_app.hpp"

namespace testing_support {

// Quotes cmd as a JSON string, which is also a valid script literal, but pastes args unquoted.
// Both outcomes of the promise become a value, so a refused call is told apart from one that gave
// none.
nlohmann::json call_from_page(WebKitWebView* view, const std::string& cmd,
                              const std::string& args) {
  auto r = eval_json(view, "__SHELL__.invoke(" + nlohmann::json(cmd).dump() + ", " + args +
                               ").then(v => ({ok: true, value: v}), e => ({ok: false, value: e}))");
  return r.value_or(nlohmann::json{{"ok", false}, {"value", "no answer"}});
}

nlohmann::json page_value(WebKitWebView* view, const std::string& script) {
  auto r = eval_json(view, script);
  EXPECT_TRUE(r) << script;
  return r.value_or(nullptr);
}

// The count must match exactly: if the list jumps from 1 to 3 while n is 2, this runs into the
// time-out.
bool wait_for_page_hits(WebKitWebView* view, std::size_t n) {
  return spin_until([&] {
    auto h = eval_json(view, "window.__hits.length");
    return h && *h == n;
  });
}

bool go(WebKitWebView* view, const std::string& url) {
  webkit_web_view_load_uri(view, url.c_str());
  return wait_for_page(view, url);
}

std::filesystem::path test_world() {
  const char* world = std::getenv("ZENTROPE_TEST_WORLD");
  return world != nullptr ? world : std::filesystem::temp_directory_path();
}

bool start_stand_in(const std::string& script, const std::filesystem::path& log,
                    const std::vector<std::string>& extra) {
  static int count = 0;
  std::filesystem::path ready = test_world() / ("stand-in-" + std::to_string(++count) + ".ready");
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(ZENTROPE_TEST_SUPPORT_DIR) + "/" + script,
                                   log.string(), ready.string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::vector<char*> raw;
  // Borrows the strings' buffers, so argv must not grow after this point.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  if (!g_spawn_async(nullptr, raw.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     nullptr)) {
    return false;
  }
  return spin_until([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(15));
}

ToolRun run_tool(const std::vector<std::string>& argv, const std::string& input, bool capture,
                 std::chrono::milliseconds timeout) {
  std::vector<const char*> raw;
  for (auto& a : argv) raw.push_back(a.c_str());
  raw.push_back(nullptr);
  GError* error = nullptr;
  // A child left running would keep an output pipe open and hold up the end of the exchange;
  // without capture there is no such pipe.
  GSubprocess* process = g_subprocess_newv(
      raw.data(),
      static_cast<GSubprocessFlags>(
          G_SUBPROCESS_FLAGS_STDIN_PIPE |
          (capture ? G_SUBPROCESS_FLAGS_STDOUT_PIPE : G_SUBPROCESS_FLAGS_STDOUT_SILENCE)),
      &error);
  ToolRun run;
  if (process == nullptr) {
    g_error_free(error);
    return run;
  }
  struct Outcome {
    bool done = false;
    std::string out;
  };
  // Lives on the heap because the callback may run after a time-out has ended this call.
  auto* outcome = new Outcome;
  GBytes* stdin_bytes = g_bytes_new(input.data(), input.size());
  g_subprocess_communicate_async(
      process, stdin_bytes, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        GBytes* out = nullptr;
        if (g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) &&
            out != nullptr) {
          gsize size = 0;
          const auto* bytes = static_cast<const char*>(g_bytes_get_data(out, &size));
          o->out.assign(bytes, size);
        }
        if (out != nullptr) g_bytes_unref(out);
        o->done = true;
      },
      outcome);
  g_bytes_unref(stdin_bytes);
  if (!spin_until([&] { return outcome->done; }, timeout)) {
    g_subprocess_force_exit(process);
    g_object_unref(process);
    return run;  // leaks the outcome on purpose: the callback may still come
  }
  spin_until(
      [&] {
        return g_subprocess_get_if_exited(process) != 0 ||
               g_subprocess_get_if_signaled(process) != 0;
      },
      std::chrono::seconds(5));
  // Death by a signal gives -1, the same as a failed start or a time-out.
  run.status = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  run.out = outcome->out;
  delete outcome;
  g_object_unref(process);
  return run;
}

std::vector<nlohmann::json> json_lines(const std::filesystem::path& log) {
  std::vector<nlohmann::json> out;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Parsing without exceptions lets a broken line, such as one still being written, be skipped.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded()) out.push_back(entry);
  }
  return out;
}

}  // namespace testing_support
