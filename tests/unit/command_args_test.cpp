// The shared argument reader: what each kind of member accepts and the texts of its refusals.
#include "shell/core/command_args.hpp"

#include <gtest/gtest.h>

namespace {

shell::CommandCall call_with(shell::CommandPayload payload) {
  shell::CommandCall call;
  // The qualified name differs from the "cmd" handed to the reader, so the expected texts show
  // that refusals use the reader's own argument.
  call.name = "plugin:x|cmd";
  call.payload = std::move(payload);
  return call;
}

// Gives a fixed text for success instead of reading an error that is not there, so a wrongly
// accepted value shows up as a plain text mismatch.
std::string error_of(const auto& result) {
  return result ? std::string("(no error)") : result.error().message;
}

}  // namespace

TEST(CommandArgs, RequiredMembersAcceptTheirKindAndRefuseOthersWithTheBridgeTexts) {
  // The outer list consists of name and value pairs and becomes an object. Inner lists such as "a"
  // and 1 are not made of pairs, so they become arrays.
  auto call = call_with(nlohmann::json{{"s", "text"},
                                       {"b", true},
                                       {"i", -3},
                                       {"u", 7},
                                       {"f", 2.0},
                                       {"half", 2.5},
                                       {"list", {"a", "b"}},
                                       {"mixed", {"a", 1}},
                                       {"nul", nullptr}});
  shell::CommandArgs args(call, "cmd");
  EXPECT_EQ(args.string("s").value(), "text");
  EXPECT_EQ(args.boolean("b").value(), true);
  EXPECT_EQ(args.integer("i").value(), -3);
  EXPECT_EQ(args.integer("f").value(), 2);  // a whole float is an integer
  EXPECT_EQ(args.unsigned_integer("u").value(), 7u);
  EXPECT_EQ(args.number("half").value(), 2.5);
  EXPECT_EQ(args.strings("list").value(), (std::vector<std::string>{"a", "b"}));
  // The untyped read accepts a null that is present, while string() refuses the same member below.
  EXPECT_EQ(args.value("nul").value(), nullptr);

  // An absent member has a text of its own, distinct from the one for a value of the wrong type.
  EXPECT_EQ(error_of(args.string("missing")), "command cmd missing required key missing");
  EXPECT_EQ(error_of(args.string("b")),
            "invalid args `b` for command `cmd`: invalid type: boolean `true`, expected a string");
  EXPECT_EQ(error_of(args.string("nul")),
            "invalid args `nul` for command `cmd`: invalid type: null, expected a string");
  EXPECT_EQ(error_of(args.boolean("s")),
            "invalid args `s` for command `cmd`: invalid type: string \"text\", expected a "
            "boolean");
  EXPECT_EQ(error_of(args.integer("half")),
            "invalid args `half` for command `cmd`: invalid type: floating point `2.5`, expected "
            "i64");
  // The same -3 is accepted by integer() above; only the unsigned read refuses it.
  EXPECT_EQ(error_of(args.unsigned_integer("i")),
            "invalid args `i` for command `cmd`: invalid type: integer `-3`, expected u64");
  EXPECT_EQ(error_of(args.number("list")),
            "invalid args `list` for command `cmd`: invalid type: sequence, expected f64");
  // The refusal describes the first element that does not fit, the 1, but names the whole member
  // "mixed".
  EXPECT_EQ(error_of(args.strings("mixed")),
            "invalid args `mixed` for command `cmd`: invalid type: integer `1`, expected a "
            "string");
}

TEST(CommandArgs, OptionalMembersTreatAbsentAndNullAsNothingButStillCheckTheType) {
  auto call = call_with(nlohmann::json{{"nul", nullptr}, {"n", 4}});
  shell::CommandArgs args(call, "cmd");
  EXPECT_EQ(args.optional_string("absent").value(), std::nullopt);
  EXPECT_EQ(args.optional_string("nul").value(), std::nullopt);
  EXPECT_EQ(args.optional_integer("n").value(), 4);
  // Optional covers absence and null only; a present number is still an error and does not turn
  // into an empty result.
  EXPECT_EQ(error_of(args.optional_string("n")),
            "invalid args `n` for command `cmd`: invalid type: integer `4`, expected a string");
  // This read hands back its answer with no result to unwrap, and absence compares equal to
  // nullptr.
  EXPECT_EQ(args.optional_value("absent"), nullptr);
}

TEST(CommandArgs, ABytesPayloadOrANonObjectHasNoMembers) {
  auto bytes = call_with(std::vector<std::uint8_t>{1, 2});
  // Bytes are reported as the wrong kind of payload, whereas a JSON array counts as JSON without
  // the key and gets the ordinary missing text.
  EXPECT_EQ(error_of(shell::CommandArgs(bytes, "cmd").string("k")),
            "command cmd expected a value for key k but the IPC call used a bytes payload");
  auto array = call_with(nlohmann::json::array({1}));
  EXPECT_EQ(error_of(shell::CommandArgs(array, "cmd").string("k")),
            "command cmd missing required key k");
}
