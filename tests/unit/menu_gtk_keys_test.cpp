// The toolkit forms of accelerators and mnemonics; key values need no display.
#include <gtest/gtest.h>

#include "shell/platform/menu_gtk.hpp"

namespace shell {
namespace {

// One accelerator text with the key value and the exact modifier mask expected; an extra modifier
// bit fails the comparison.
struct KeyCase {
  std::string_view text;
  guint keyval;
  GdkModifierType modifiers;
};

// Letters map to the lower-case key values, so "CmdOrCtrl+N" gives GDK_KEY_n with Control and no
// Shift. Alt appears as GDK_MOD1_MASK, and keys without modifiers give an empty mask.
TEST(GdkAccelerator, MapsEveryKeyOfTheModelToItsKeyValue) {
  const auto control = GDK_CONTROL_MASK;
  const KeyCase cases[] = {
      {"CmdOrCtrl+,", GDK_KEY_comma, control},
      {"CmdOrCtrl+N", GDK_KEY_n, control},
      {"CmdOrCtrl+O", GDK_KEY_o, control},
      {"F11", GDK_KEY_F11, GdkModifierType{}},
      {"CmdOrCtrl+R", GDK_KEY_r, control},
      {"CmdOrCtrl+0", GDK_KEY_0, control},
      {"CmdOrCtrl+Plus", GDK_KEY_plus, control},
      {"CmdOrCtrl+-", GDK_KEY_minus, control},
      {"F1", GDK_KEY_F1, GdkModifierType{}},
      {"F24", GDK_KEY_F24, GdkModifierType{}},
      {"Shift+Alt+Super+Space", GDK_KEY_space,
       static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)},
      {"Ctrl+Enter", GDK_KEY_Return, control},
      {"Escape", GDK_KEY_Escape, GdkModifierType{}},
      {"Backspace", GDK_KEY_BackSpace, GdkModifierType{}},
      {"Ctrl+PageUp", GDK_KEY_Page_Up, control},
      {"Right", GDK_KEY_Right, GdkModifierType{}},
  };
  for (const KeyCase& c : cases) {
    // The parse result is dereferenced unchecked, so a row may hold only text that
    // parse_accelerator accepts.
    auto key = gdk_accelerator(*parse_accelerator(c.text));
    ASSERT_TRUE(key.has_value()) << c.text;
    EXPECT_EQ(key->first, c.keyval) << c.text;
    EXPECT_EQ(key->second, c.modifiers) << c.text;
  }
}

// A single ampersand becomes an underscore, even at the end of the text, and a doubled one becomes
// a literal ampersand. An underscore already in the text is doubled, because GTK would otherwise
// take it as a mnemonic mark: snake_case becomes snake__case.
TEST(GtkMnemonicText, TurnsAmpersandMnemonicsIntoUnderscores) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Cu&t", "Cu_t"},
      {"Select &All", "Select _All"},
      {"Profile && Dashboard", "Profile & Dashboard"},
      {"snake_case", "snake__case"},
      {"Undo", "Undo"},
      {"trailing&", "trailing_"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(gtk_mnemonic_text(text), expected) << text;
}

}  // namespace
}  // namespace shell
