/*
 * Turns a fixed list of URL patterns into JSON objects, building a new vector on each call so that
 * callers share nothing.
 */
#include "config/opener_url_scope.hpp"

#include <string>
#include <string_view>

namespace zentrope_desktop_lib::config {

std::vector<nlohmann::json> opener_default_url_scope() {
  constexpr std::string_view kUrls[] = {"mailto:*", "tel:*", "http://*", "https://*"};
  std::vector<nlohmann::json> scope;
  for (std::string_view url : kUrls) scope.push_back(nlohmann::json{{"url", std::string(url)}});
  return scope;
}

}  // namespace zentrope_desktop_lib::config
