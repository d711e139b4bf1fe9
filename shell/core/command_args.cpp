/*
 * Reads typed arguments out of a command's JSON payload and turns mismatches into error texts
 * naming the command and key. Required readers go through member, which reports a bytes payload or
 * a missing key, and then check the type themselves. Optional readers first look at optional_value
 * and run the matching required reader only if it is not null. The reader holds a pointer into the
 * caller's JSON, so that JSON must outlive it and stay unchanged while it is used.
 */
#include "shell/core/command_args.hpp"

#include <limits>

namespace shell {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      // dump adds the quotes and escapes, so the text a"b is shown as "a\"b" and stays on one line
      // in the message.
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

CommandArgs::CommandArgs(const CommandCall& call, std::string_view command) : command_(command) {
  if (const auto* json = std::get_if<nlohmann::json>(&call.payload)) {
    // Points into the call's payload without copying it. With a bytes payload there is no JSON to
    // point to, and the flag lets member explain that instead of reporting a missing key.
    args_ = json;
  } else {
    bytes_ = true;
  }
}

// The object is kept by address, so a temporary passed here would dangle once the full expression
// ends.
CommandArgs::CommandArgs(const nlohmann::json& object, std::string_view command)
    : command_(command), args_(&object) {}

const nlohmann::json* CommandArgs::find(std::string_view key) const {
  // A payload that is JSON but not an object, such as an array, has no members, so each key counts
  // as missing.
  if (args_ == nullptr || !args_->is_object()) return nullptr;
  auto it = args_->find(key);
  return it == args_->end() ? nullptr : &*it;
}

Result<const nlohmann::json*> CommandArgs::member(std::string_view key) const {
  if (bytes_) {
    return make_error("command " + command_ + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
  }
  // A member holding null is found here; the typed readers then refuse it as an invalid type, not
  // as a missing key.
  const nlohmann::json* v = find(key);
  if (v == nullptr) {
    return make_error("command " + command_ + " missing required key " + std::string(key));
  }
  return v;
}

Error CommandArgs::invalid(std::string_view key, const nlohmann::json& got,
                           std::string_view expected) const {
  // A true under key x of command resize gives: invalid args `x` for command `resize`: invalid
  // type: boolean `true`, expected f64.
  return make_error("invalid args `" + std::string(key) + "` for command `" + command_ +
                    "`: invalid type: " + describe_json_value(got) + ", expected " +
                    std::string(expected));
}

Error CommandArgs::invalid_value(std::string_view key, std::string_view why) const {
  return make_error("invalid args `" + std::string(key) + "` for command `" + command_ +
                    "`: " + std::string(why));
}

namespace {

// Whole numbers that JSON writes as floats (2.0) count as integers, as a page's numbers often are.
std::optional<std::int64_t> as_integer(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d >= -9.2e18 && d <= 9.2e18) {
      return static_cast<std::int64_t>(d);
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> CommandArgs::string(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  if (!m.value()->is_string()) return invalid(key, *m.value(), "a string");
  return m.value()->get<std::string>();
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  if (!m.value()->is_boolean()) return invalid(key, *m.value(), "a boolean");
  return m.value()->get<bool>();
}

Result<double> CommandArgs::number(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  // Integers pass as well, so 3 reads as 3.0; beyond 2^53 the conversion to double may round.
  if (!m.value()->is_number()) return invalid(key, *m.value(), "f64");
  return m.value()->get<double>();
}

Result<std::int64_t> CommandArgs::integer(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  // A page's 2.0 is read as 2, while 2.5 is refused as a floating point value where i64 was
  // expected.
  auto i = as_integer(*m.value());
  if (!i) return invalid(key, *m.value(), "i64");
  return *i;
}

Result<std::uint64_t> CommandArgs::unsigned_integer(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  const nlohmann::json& v = *m.value();
  // Values stored as unsigned are taken directly, which keeps the upper half of the 64-bit range
  // that a signed integer cannot hold. The rest go through as_integer: 3.0 gives 3, and -1 is
  // refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  auto i = as_integer(v);
  if (!i || *i < 0) return invalid(key, v, "u64");
  return static_cast<std::uint64_t>(*i);
}

Result<std::vector<std::string>> CommandArgs::strings(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  const nlohmann::json& v = *m.value();
  if (!v.is_array()) return invalid(key, v, "a sequence of strings");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& element : v) {
    // The error describes the offending element, not the array: ["a", 3] reports integer `3`. One
    // bad element fails the whole read, while an empty array gives an empty list.
    if (!element.is_string()) return invalid(key, element, "a string");
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<nlohmann::json> CommandArgs::value(std::string_view key) const {
  auto m = member(key);
  if (!m) return m.error();
  // Returns a copy that stays valid after the payload is gone; a null member is a successful
  // result here.
  return *m.value();
}

nlohmann::json CommandArgs::optional_value(std::string_view key) const {
  const nlohmann::json* v = find(key);
  // Absent keys, null members and bytes payloads all come out as null, so the optional readers
  // treat the three alike.
  return v == nullptr ? nlohmann::json(nullptr) : *v;
}

namespace {

// Runs a required reader only when the member is there and not null.
template <class T, class Read>
Result<std::optional<T>> optional_of(const nlohmann::json& v, Read read) {
  // Null succeeds with an empty optional, but a present value of the wrong type still fails: for
  // optional_boolean, {"on": null} gives nothing and {"on": 1} an error.
  if (v.is_null()) return std::optional<T>{};
  auto r = read();
  if (!r) return r.error();
  return std::optional<T>(std::move(r).value());
}

}  // namespace

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  // The lambda looks the key up again through string, so its checks and error wording are shared
  // with the required reader.
  return optional_of<std::string>(optional_value(key), [&] { return string(key); });
}
Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  return optional_of<bool>(optional_value(key), [&] { return boolean(key); });
}
Result<std::optional<double>> CommandArgs::optional_number(std::string_view key) const {
  return optional_of<double>(optional_value(key), [&] { return number(key); });
}
Result<std::optional<std::int64_t>> CommandArgs::optional_integer(std::string_view key) const {
  return optional_of<std::int64_t>(optional_value(key), [&] { return integer(key); });
}
Result<std::optional<std::uint64_t>> CommandArgs::optional_unsigned_integer(
    std::string_view key) const {
  return optional_of<std::uint64_t>(optional_value(key), [&] { return unsigned_integer(key); });
}
Result<std::optional<std::vector<std::string>>> CommandArgs::optional_strings(
    std::string_view key) const {
  return optional_of<std::vector<std::string>>(optional_value(key), [&] { return strings(key); });
}

Result<double> read_number_argument(const CommandCall& call, std::string_view command,
                                    std::string_view key) {
  // The temporary reader lives until the end of this expression, and the result holds a number or
  // an error, with no pointer into the payload.
  return CommandArgs(call, command).number(key);
}

}  // namespace shell
