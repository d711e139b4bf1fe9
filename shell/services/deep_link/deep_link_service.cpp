#include "shell/services/deep_link/deep_link_service.hpp"

#include <algorithm>

#include "shell/platform/process_info.hpp"
#include "shell/platform/uri.hpp"

namespace shell {

Result<void> DeepLinkService::initialise(const App& app, const nlohmann::json* settings) {
  if (settings != nullptr && settings->is_object() && settings->contains("desktop")) {
    const nlohmann::json& desktop = (*settings)["desktop"];
    if (desktop.is_object() && desktop.contains("schemes") && desktop["schemes"].is_array()) {
      for (const auto& scheme : desktop["schemes"]) {
        if (scheme.is_string()) schemes_.push_back(scheme.get<std::string>());
      }
    }
  }
  take_command_line(app, process_arguments());
  return {};
}

std::optional<std::string> launch_link(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& schemes) {
  // Only a lone argument is a link; anything else on the command line is not ours to read.
  if (argv.size() != 2) return std::nullopt;
  auto uri = parse_uri(argv[1]);
  if (!uri) return std::nullopt;
  if (std::find(schemes.begin(), schemes.end(), uri.value().scheme) == schemes.end()) {
    return std::nullopt;
  }
  return uri.value().serialized;
}

void DeepLinkService::take_command_line(const App& app, const std::vector<std::string>& argv) {
  std::optional<std::string> link = launch_link(argv, schemes_);
  if (!link) return;
  {
    std::lock_guard lock(mutex_);
    current_ = *link;
  }
  (void)app.emit(kDeepLinkEvent, nlohmann::json::array({*link}));
}

Result<std::vector<std::string>> DeepLinkService::read_launch_urls() const {
  std::lock_guard lock(mutex_);
  if (!current_) return std::vector<std::string>{};
  return std::vector<std::string>{*current_};
}

bool DeepLinkService::handle_command(const App&, std::string_view command, CommandCall& call) {
  if (command != "get_current") return false;
  auto urls = read_launch_urls();
  resolve_command(call,
                  urls.value().empty() ? nlohmann::json(nullptr) : nlohmann::json(urls.value()));
  return true;
}

}  // namespace shell
