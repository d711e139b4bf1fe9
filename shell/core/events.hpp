// App-wide event names.
#pragma once

#include <string_view>

#include "shell/core/result.hpp"

namespace shell {

// A name is non-empty and made of ASCII letters, digits and "-", "/", ":", "_".
Result<void> validate_event_name(std::string_view name);

}  // namespace shell
