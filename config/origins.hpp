// The hosted service's origins. Pages on these may call the shell commands that the access
// manifest grants; everything else remote may call none.
#pragma once

#include <string_view>

namespace zentrope_desktop_lib::config {

inline constexpr std::string_view kServiceOrigin = "https://zentrope.app";
inline constexpr std::string_view kWwwOrigin = "https://www.zentrope.app";
inline constexpr std::string_view kStaffOrigin = "https://staff.zentrope.app";

}  // namespace zentrope_desktop_lib::config
