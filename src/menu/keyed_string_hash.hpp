// A string hasher keyed with random keys (SipHash-2-4), so the layout of a hashed table cannot be
// predicted from its keys. Each hasher draws fresh keys from process-wide random ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrope_desktop_lib::menu {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

std::uint64_t siphash24(SipKey key, std::string_view data);

class KeyedStringHash {
 public:
  using is_transparent = void;

  KeyedStringHash();
  explicit KeyedStringHash(SipKey key) : key_(key) {}

  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(siphash24(key_, text));
  }
  std::size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }

  SipKey key() const { return key_; }

 private:
  SipKey key_;
};

}  // namespace zentrope_desktop_lib::menu
