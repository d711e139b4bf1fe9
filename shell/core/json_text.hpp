// JSON text for what leaves the process (bridge answers, event payloads, scripts). Strings from
// the system (file names, program output) need not be valid UTF-8; the JSON writer would throw on
// them and take the process down, so bytes that are not text are written as U+FFFD instead.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shell {

inline std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace shell
