// The URLs the opener may hand to the desktop: mail, telephone and web addresses. The same values
// form the opener's group-wide scope and its "allow-default-urls" permission set.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace zentrope_desktop_lib::config {

// Objects with the single key "url": "mailto:*", "tel:*", "http://*", "https://*", in that order.
std::vector<nlohmann::json> opener_default_url_scope();

}  // namespace zentrope_desktop_lib::config
