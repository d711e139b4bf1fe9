// Reading the named arguments of a page command, with the bridge's argument errors. Every command
// group reads its arguments through `CommandArgs`, so a page sees the same texts everywhere:
//   "command <command> missing required key <key>"
//   "command <command> expected a value for key <key> but the IPC call used a bytes payload"
//   "invalid args `<key>` for command `<command>`: invalid type: <what came>, expected <what>"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/command.hpp"

namespace shell {

// The JSON kind of a value in words ("string \"x\"", "boolean `true`", "null", "a sequence"...).
std::string describe_json_value(const nlohmann::json& value);

class CommandArgs {
 public:
  CommandArgs(const CommandCall& call, std::string_view command);
  // The members of one object inside the arguments (an entry of a list), with the same texts.
  CommandArgs(const nlohmann::json& object, std::string_view command);

  // Required members: missing (or null where a value is required) is an error.
  Result<std::string> string(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  Result<std::int64_t> integer(std::string_view key) const;
  Result<std::uint64_t> unsigned_integer(std::string_view key) const;
  Result<std::vector<std::string>> strings(std::string_view key) const;
  // Any JSON value, null included, as long as the member is present.
  Result<nlohmann::json> value(std::string_view key) const;

  // Optional members: absent or null gives nothing; a value of the wrong type is still an error.
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  Result<std::optional<double>> optional_number(std::string_view key) const;
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
  Result<std::optional<std::uint64_t>> optional_unsigned_integer(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> optional_strings(std::string_view key) const;
  // Absent gives null.
  nlohmann::json optional_value(std::string_view key) const;

  // The error for a member that is present but not what the command takes.
  Error invalid(std::string_view key, const nlohmann::json& got, std::string_view expected) const;
  // The error for a member whose type is right but whose value is not usable.
  Error invalid_value(std::string_view key, std::string_view why) const;

  const std::string& command() const { return command_; }
  bool is_bytes() const { return args_ == nullptr && bytes_; }

 private:
  // The member, or the error for a missing one / a bytes payload.
  Result<const nlohmann::json*> member(std::string_view key) const;
  const nlohmann::json* find(std::string_view key) const;

  std::string command_;
  const nlohmann::json* args_ = nullptr;
  bool bytes_ = false;
};

// The member `key` of the call's arguments as a 64-bit float; any JSON number is accepted.
Result<double> read_number_argument(const CommandCall& call, std::string_view command,
                                    std::string_view key);

}  // namespace shell
