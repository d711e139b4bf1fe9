// Keyboard accelerators of menu items, written as text ("CmdOrCtrl+Shift+N") and parsed into
// modifier bits and one key. The toolkit layer maps the key to its own key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace shell {

enum Modifier : std::uint32_t {
  kModifierNone = 0,
  kModifierControl = 1U << 0,
  kModifierShift = 1U << 1,
  kModifierAlt = 1U << 2,
  kModifierSuper = 1U << 3,
};

// Keys that do not stand for a printable character.
enum class NamedKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  Tab,
  Enter,
  Escape,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
};

// A printable key is kept as its character (letters in upper case, "Plus" as '+', "Space" as
// ' '); every other key by name.
using AcceleratorKey = std::variant<char32_t, NamedKey>;

struct Accelerator {
  std::uint32_t modifiers = kModifierNone;
  AcceleratorKey key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Modifier names and one key name joined by "+", case-insensitive, e.g. "CmdOrCtrl+,", "F11",
// "Ctrl+Shift+PageUp". Returns nothing for any text it does not accept.
std::optional<Accelerator> parse_accelerator(std::string_view text);

// A readable form for messages and tests, e.g. "Control+Shift+N".
std::string to_string(const Accelerator& accelerator);

}  // namespace shell
