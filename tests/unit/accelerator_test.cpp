/*
 * Checks that parse_accelerator turns text into a modifier mask and a key, and that it refuses
 * malformed text. Two parameterised suites run one table row per test: accepted rows carry the
 * expected mask and key, refused rows only the text. A separate test sends parsed values through
 * to_string to pin the canonical spelling.
 */
#include "shell/core/accelerator.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace shell {
namespace {

// The key is either a character or a NamedKey. Letters are expected in upper case whatever the
// text used, so "ctrl+n" and "Ctrl+N" mean the same U'N'.
struct Accepted {
  std::string_view text;
  std::uint32_t modifiers;
  AcceleratorKey key;
};

// Names the case in failure messages and in the test list.
void PrintTo(const Accepted& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.text));
}

class AcceptedAccelerator : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedAccelerator, ParsesToModifiersAndKey) {
  const Accepted& c = GetParam();
  std::optional<Accelerator> parsed = parse_accelerator(c.text);
  // Stops here on a refusal, since the lines below dereference the optional.
  ASSERT_TRUE(parsed.has_value()) << c.text;
  EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
  EXPECT_EQ(parsed->key, c.key) << c.text;
}

// The first eight are the application menu's own accelerators.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedAccelerator,
    testing::Values(Accepted{"CmdOrCtrl+,", kModifierControl, U','},
                    Accepted{"CmdOrCtrl+N", kModifierControl, U'N'},
                    Accepted{"CmdOrCtrl+O", kModifierControl, U'O'},
                    Accepted{"F11", kModifierNone, NamedKey::F11},
                    Accepted{"CmdOrCtrl+R", kModifierControl, U'R'},
                    Accepted{"CmdOrCtrl+0", kModifierControl, U'0'},
                    Accepted{"CmdOrCtrl+Plus", kModifierControl, U'+'},
                    Accepted{"CmdOrCtrl+-", kModifierControl, U'-'},
                    Accepted{"CommandOrControl+Shift+n", kModifierControl | kModifierShift, U'N'},
                    Accepted{"ctrl+alt+Delete", kModifierControl | kModifierAlt, NamedKey::Delete},
                    Accepted{"Control+Option+Space", kModifierControl | kModifierAlt, U' '},
                    Accepted{"Super+Meta+Tab", kModifierSuper, NamedKey::Tab},
                    Accepted{"Shift + PageDown", kModifierShift, NamedKey::PageDown},
                    Accepted{"Alt+ArrowLeft", kModifierAlt, NamedKey::Left},
                    Accepted{"Escape", kModifierNone, NamedKey::Escape},
                    Accepted{"F1", kModifierNone, NamedKey::F1},
                    Accepted{"f24", kModifierNone, NamedKey::F24},
                    Accepted{"Ctrl+KeyZ", kModifierControl, U'Z'},
                    Accepted{"Ctrl+Digit9", kModifierControl, U'9'},
                    Accepted{"Ctrl+Comma", kModifierControl, U','},
                    Accepted{"A", kModifierNone, U'A'}));

class RefusedAccelerator : public testing::TestWithParam<std::string_view> {};

TEST_P(RefusedAccelerator, GivesNoAccelerator) {
  EXPECT_FALSE(parse_accelerator(GetParam()).has_value()) << GetParam();
}

// Function keys run from F1 to F24, so F0 and F25 are refused, and so is F011 although its digits
// read as 11. The plus sign separates parts, so "Ctrl++" gives nothing and that key has to be
// written Plus. The bytes c3 a9 are one non-ASCII letter in UTF-8.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedAccelerator,
                         testing::Values("", "Ctrl+", "+", "Ctrl+Foo", "Bogus+A", "Ctrl+A+B",
                                         "Ctrl++", "Ctrl", "F0", "F25", "F011", "F1x", "Key1",
                                         "Digitx", " ", "Ctrl+\xc3\xa9", "Ctrl+\t"));

// Aliases are folded: CmdOrCtrl prints as Control and Meta as Super. The order does not follow the
// input, so "Shift+CmdOrCtrl+Plus" comes back with Control first.
TEST(AcceleratorText, NamesModifiersInFixedOrderAndKeysByName) {
  EXPECT_EQ(to_string(*parse_accelerator("Shift+CmdOrCtrl+Plus")), "Control+Shift+Plus");
  EXPECT_EQ(to_string(*parse_accelerator("Meta+Alt+F11")), "Alt+Super+F11");
  EXPECT_EQ(to_string(*parse_accelerator("ctrl+n")), "Control+N");
}

}  // namespace
}  // namespace shell
