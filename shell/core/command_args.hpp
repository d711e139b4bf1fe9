// Reading a named argument of a page command, with the bridge's argument errors.
#pragma once

#include <string>
#include <string_view>

#include "shell/core/command.hpp"

namespace shell {

// The JSON kind of a value in words ("string \"x\"", "boolean `true`", "null", "a sequence"...).
std::string describe_json_value(const nlohmann::json& value);

// The member `key` of the call's arguments as a 64-bit float; any JSON number is accepted.
Result<double> read_number_argument(const CommandCall& call, std::string_view command,
                                    std::string_view key);

}  // namespace shell
