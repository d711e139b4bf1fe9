#include "src/lib/deep_link.hpp"

#include "app-shell/start_page_assets.hpp"
#include "config/origins.hpp"
#include "config/product.hpp"
#include "shell/platform/uri.hpp"

namespace zentrope_desktop_lib {

namespace {

// The path goes unescaped into a single-quoted script string, so quotes, backslashes and line
// breaks must stay off this list. Non-ASCII bytes are refused too.
bool allowed_path_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/-_.~?=&%#+,").find(c) != std::string_view::npos;
}

void bring_forward(const shell::Window& main) {
  (void)main.show();
  (void)main.unminimize();
  (void)main.focus();
}

}  // namespace

std::optional<std::string_view> deep_link_path(std::string_view text) {
  constexpr std::string_view kLower = "zentrope://p", kUpper = "zentrope://P";
  if (text.substr(0, kLower.size()) != kLower && text.substr(0, kUpper.size()) != kUpper) {
    return std::nullopt;
  }
  std::string_view path = text.substr(kLower.size());
  if (path.empty() || path.size() > kMaxDeepLinkPath || path.front() != '/') return std::nullopt;
  for (char c : path) {
    if (!allowed_path_char(c)) return std::nullopt;
  }
  return path;
}

// Checks the parser's serialised form, not the raw text, and copies the path because that form is
// local.
std::optional<std::string> deep_link_route(std::string_view text) {
  auto uri = shell::parse_uri(text);
  if (!uri) return std::nullopt;
  auto path = deep_link_path(uri.value().serialized);
  if (!path) return std::nullopt;
  return std::string(*path);
}

// Expects a path that deep_link_path accepted; its leading slash keeps it from lengthening the
// origin's host name.
std::string deep_link_script(std::string_view path) {
  return "window.location.assign('" + std::string(config::kServiceOrigin) + std::string(path) +
         "')";
}

void handle_deep_link(const shell::App& app, std::string_view text) {
  auto route = deep_link_route(text);
  if (!route) return;
  auto main = app.get_window(config::kMainWindowLabel);
  if (!main) return;
  // Reached only with a valid route, so a bad link does not raise the window. The first script
  // must precede the navigation, which replaces the page.
  bring_forward(*main);
  (void)main->eval(app_shell::kLinkComingScript);
  (void)main->eval(deep_link_script(*route));
}

// One bad element refuses the whole payload, while an empty array gives an empty list.
std::optional<std::vector<std::string>> deep_link_event_links(std::string_view payload) {
  // JSON allows exactly blanks, tabs, carriage returns and line feeds around the value.
  nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  std::vector<std::string> links;
  for (const auto& element : parsed) {
    if (!element.is_string()) return std::nullopt;
    auto uri = shell::parse_uri(element.get<std::string>());
    if (!uri) return std::nullopt;
    links.push_back(uri.value().serialized);
  }
  return links;
}

void handle_deep_link_event(const shell::App& app, const shell::Event& event) {
  auto links = deep_link_event_links(event.payload);
  if (!links) return;
  for (const std::string& link : *links) handle_deep_link(app, link);
}

// The prefix match is case-sensitive and also passes over the program name.
std::vector<std::string> second_instance_links(const std::vector<std::string>& argv) {
  std::vector<std::string> links;
  for (const std::string& arg : argv) {
    if (arg.starts_with("zentrope://")) links.push_back(arg);
  }
  return links;
}

// The window comes forward even when the launch carried no link.
void handle_second_instance(const shell::App& app, std::vector<std::string> argv, std::string) {
  if (auto main = app.get_window(config::kMainWindowLabel)) bring_forward(*main);
  for (const std::string& link : second_instance_links(argv)) handle_deep_link(app, link);
}

}  // namespace zentrope_desktop_lib
