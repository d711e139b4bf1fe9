// Deep links of the application's URL schemes. At start it looks at the command line: when the
// program path is followed by exactly one argument that parses as a URL of one of the schemes,
// that URL is the current link and is announced as "deep-link://new-url" (a JSON array of URL
// strings). The desktop hands later links to a second launch instead (see single instance).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace shell {

inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

// The link of a command line (program path first): its lone argument, when that parses as a URL
// of one of `schemes`, serialised by the URL parser.
std::optional<std::string> launch_link(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& schemes);

class DeepLinkService : public Plugin {
 public:
  std::string_view name() const override { return "deep-link"; }
  Result<void> initialise(const App& app, const nlohmann::json* settings) override;
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;

  // The links the process was started with (at most one), serialised by the URL parser.
  Result<std::vector<std::string>> read_launch_urls() const;

  // Takes a command line (program path first) and keeps its link, if it has one.
  void take_command_line(const App& app, const std::vector<std::string>& argv);

  const std::vector<std::string>& schemes() const { return schemes_; }

 private:
  std::vector<std::string> schemes_;
  mutable std::mutex mutex_;
  std::optional<std::string> current_;
};

}  // namespace shell
