/*
 * Checks the menu items that the default factory builds before any toolkit sees them. Standard
 * items get their text and accelerator from their kind unless a text is given, while ordinary
 * items take an id, a text and an accelerator string. Creation returns a result, so each test
 * asserts ok() before it reads the value.
 */
#include "shell/core/menu_model.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace shell {
namespace {

struct StandardRow {
  StandardItem kind;
  std::string_view text;
  std::optional<Accelerator> accelerator;
};

// The key is the upper-case letter, the form in which the model stores both default and parsed
// accelerators.
Accelerator ctrl(char32_t key) {
  return {kModifierControl, key};
}

TEST(StandardItems, CarryTheToolkitDefaultTextsAndAccelerators) {
  const StandardRow rows[] = {
      {StandardItem::Undo, "Undo", ctrl(U'Z')},
      {StandardItem::Redo, "Redo", ctrl(U'Y')},
      {StandardItem::Cut, "Cu&t", ctrl(U'X')},
      {StandardItem::Copy, "&Copy", ctrl(U'C')},
      {StandardItem::Paste, "&Paste", ctrl(U'V')},
      {StandardItem::SelectAll, "Select &All", ctrl(U'A')},
      {StandardItem::Minimize, "&Minimize", ctrl(U'M')},
      {StandardItem::Quit, "&Quit", std::nullopt},
      {StandardItem::Separator, "", std::nullopt},
  };
  for (const StandardRow& row : rows) {
    auto item = default_menu_factory().create_standard_item(row.kind);
    ASSERT_TRUE(item.ok());
    EXPECT_EQ(item.value().kind, row.kind);
    EXPECT_EQ(item.value().text, row.text);
    EXPECT_EQ(item.value().accelerator, row.accelerator) << row.text;
  }
}

TEST(StandardItems, TakeAGivenTextInsteadOfTheDefault) {
  auto item = default_menu_factory().create_standard_item(StandardItem::Quit, "Leave");
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item.value().text, "Leave");
}

// An unreadable accelerator costs the item its shortcut but not its existence: "Ctrl+Foo" still
// yields an enabled item, with no error for the caller.
TEST(MenuItems, DropAnAcceleratorThatDoesNotParse) {
  auto with_bad = default_menu_factory().create_item("m1", "Thing", "Ctrl+Foo");
  ASSERT_TRUE(with_bad.ok());
  EXPECT_FALSE(with_bad.value().accelerator.has_value());
  EXPECT_TRUE(with_bad.value().enabled);

  auto with_good = default_menu_factory().create_item("m2", "Other", "CmdOrCtrl+N", false);
  ASSERT_TRUE(with_good.ok());
  EXPECT_EQ(with_good.value().accelerator, ctrl(U'N'));
  EXPECT_FALSE(with_good.value().enabled);
}

}  // namespace
}  // namespace shell
