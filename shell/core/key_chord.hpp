// A global shortcut: modifier bits and the index of a physical key in the shortcut service's key
// list. The id (modifiers << 16 | key) is the service's key for a registration.
#pragma once

#include <cstdint>

namespace shell {

namespace modifier {
inline constexpr std::uint32_t kAlt = 0x1;
inline constexpr std::uint32_t kControl = 0x8;
inline constexpr std::uint32_t kShift = 0x200;
inline constexpr std::uint32_t kSuper = 0x800;
}  // namespace modifier

// Physical keys in the order the service lists them; letters start at KeyA = 19.
namespace key {
inline constexpr std::uint8_t kA = 19;
inline constexpr std::uint8_t letter(char upper) {
  return static_cast<std::uint8_t>(kA + (upper - 'A'));
}
inline constexpr std::uint8_t kR = letter('R');
}  // namespace key

struct KeyChord {
  std::uint32_t modifiers = 0;
  std::uint8_t key = 0;
  std::uint32_t id() const { return (modifiers << 16) | key; }
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

}  // namespace shell
