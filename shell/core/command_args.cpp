#include "shell/core/command_args.hpp"

namespace shell {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    default:
      return "unsupported value";
  }
}

Result<double> read_number_argument(const CommandCall& call, std::string_view command,
                                    std::string_view key) {
  const std::string name(command), k(key);
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (args == nullptr) {
    return make_error("command " + name + " expected a value for key " + k +
                      " but the IPC call used a bytes payload");
  }
  if (!args->is_object() || !args->contains(k)) {
    return make_error("command " + name + " missing required key " + k);
  }
  const nlohmann::json& v = (*args)[k];
  if (!v.is_number()) {
    return make_error("invalid args `" + k + "` for command `" + name +
                      "`: invalid type: " + describe_json_value(v) + ", expected f64");
  }
  return v.get<double>();
}

}  // namespace shell
