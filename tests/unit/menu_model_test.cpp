#include "shell/core/menu_model.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace shell {
namespace {

struct StandardRow {
  StandardItem kind;
  std::string_view text;
  std::optional<std::string_view> accelerator;
};

TEST(StandardItems, CarryTheToolkitDefaultTextsAndAccelerators) {
  const StandardRow rows[] = {
      {StandardItem::Undo, "Undo", "Ctrl+Z"},
      {StandardItem::Redo, "Redo", "Ctrl+Y"},
      {StandardItem::Cut, "Cu&t", "Ctrl+X"},
      {StandardItem::Copy, "&Copy", "Ctrl+C"},
      {StandardItem::Paste, "&Paste", "Ctrl+V"},
      {StandardItem::SelectAll, "Select &All", "Ctrl+A"},
      {StandardItem::Minimize, "&Minimize", "Ctrl+M"},
      {StandardItem::Quit, "&Quit", std::nullopt},
      {StandardItem::Separator, "", std::nullopt},
  };
  for (const StandardRow& row : rows) {
    auto item = default_menu_factory().create_standard_item(row.kind);
    ASSERT_TRUE(item.ok());
    EXPECT_EQ(item.value().kind, row.kind);
    EXPECT_EQ(item.value().text, row.text);
    std::optional<Accelerator> expected;
    if (row.accelerator) expected = parse_accelerator(*row.accelerator);
    EXPECT_EQ(item.value().accelerator, expected) << row.text;
  }
}

TEST(StandardItems, TakeAGivenTextInsteadOfTheDefault) {
  auto item = default_menu_factory().create_standard_item(StandardItem::Quit, "Leave");
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item.value().text, "Leave");
}

TEST(MenuItems, DropAnAcceleratorThatDoesNotParse) {
  auto with_bad = default_menu_factory().create_item("m1", "Thing", "Ctrl+Foo");
  ASSERT_TRUE(with_bad.ok());
  EXPECT_FALSE(with_bad.value().accelerator.has_value());
  EXPECT_TRUE(with_bad.value().enabled);

  auto with_good = default_menu_factory().create_item("m2", "Other", "CmdOrCtrl+N", false);
  ASSERT_TRUE(with_good.ok());
  EXPECT_EQ(with_good.value().accelerator, parse_accelerator("Ctrl+N"));
  EXPECT_FALSE(with_good.value().enabled);
}

}  // namespace
}  // namespace shell
