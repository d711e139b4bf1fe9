/*
 * Computes SipHash-2-4 over a string and supplies the keys for it. Random base keys are drawn when
 * the first default hasher is made, and later ones vary them with a counter. Equal text gives
 * equal hashes only under the same key.
 */
#include "src/menu/keyed_string_hash.hpp"

#include <atomic>
#include <exception>
#include <random>

#include "shell/core/fatal.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

// `bits` must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
};

// Builds the value byte by byte, so the result does not depend on the machine's byte order or on
// alignment.
std::uint64_t read_le64(const unsigned char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

SipKey process_keys() {
  try {
    std::random_device source;
    auto draw64 = [&source] {
      return (static_cast<std::uint64_t>(source()) << 32) | static_cast<std::uint64_t>(source());
    };
    return SipKey{draw64(), draw64()};
  } catch (const std::exception&) {
    shell::fatal("failed to read the system's random source for hash keys");
  }
}

}  // namespace

std::uint64_t siphash24(SipKey key, std::string_view data) {
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(read_le64(bytes + i));
  // The final word carries the length modulo 256 in its top byte and the 0 to 7 leftover bytes
  // below it. For 10 bytes, `whole` is 8, the last two bytes fill bits 0 to 15 and 10 sits in bits
  // 56 to 63.
  std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
  for (std::size_t i = whole; i < data.size(); ++i) {
    last |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - whole));
  }
  s.absorb(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The base keys are drawn once per process; each hasher adds a counter to them, so no two tables
// share keys.
KeyedStringHash::KeyedStringHash() {
  static const SipKey base = process_keys();
  static std::atomic<std::uint64_t> counter{0};
  // Relaxed order is enough, as only the uniqueness of each counter value matters.
  key_ = SipKey{base.k0 + counter.fetch_add(1, std::memory_order_relaxed), base.k1};
}

}  // namespace zentrope_desktop_lib::menu
