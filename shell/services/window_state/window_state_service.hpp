// Keeps windows' size, position and state between runs in a JSON file in the application's
// configuration directory: read once while the application is built, applied when a window is
// created, kept up to date from the window's events, written when the application exits.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/window_state.hpp"

namespace shell {

struct WindowStateOptions {
  WindowStateFlags flags = static_cast<WindowStateFlags>(0x3f);
  std::string filename = ".window-state.json";
  std::vector<std::string> denylist;            // labels never tracked
  std::vector<std::string> skip_initial_state;  // labels whose saved state is not applied
};

class WindowStateService : public Plugin {
 public:
  explicit WindowStateService(WindowStateOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return "window-state"; }
  Result<void> initialise(const App& app, const nlohmann::json* settings) override;
  void window_created(const App& app, const Window& window) override;
  void exiting(const App& app) override;

  const std::optional<std::filesystem::path>& file() const { return file_; }

 private:
  bool tracked(const std::string& label) const;
  void on_event(const Window& window, const WindowEvent& event);

  WindowStateOptions options_;
  std::optional<std::filesystem::path> file_;
  WindowStateTable table_;  // main thread only
  // Whether each entry's x/y were recorded while its window was normal (not maximised or full
  // screen); main thread only.
  std::map<std::string, bool, std::less<>> recorded_normal_;
};

}  // namespace shell
