/*
 * Turns accelerator text into modifier bits plus one key, and prints such a value back as text.
 * Parsing splits at each "+", looks up every token but the last as a modifier, and hands the last
 * to key_named, which tries a single character, a function key, the web key-code forms and finally
 * a table of names. Printing uses one modifier order and one spelling per key, so aliases
 * collapse: "cmdorctrl+esc" comes back as "Control+Escape".
 */
#include "shell/core/accelerator.hpp"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace shell {
namespace {

// Folds only A to Z and ignores the locale, so bytes of non-ASCII text pass through unchanged.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Strips spaces only, not tabs, so "Ctrl + N" parses like "Ctrl+N". A token made of spaces becomes
// empty, which neither lookup accepts.
std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The two "or control" spellings give Control, while "Cmd" and "Command" alone give Super.
std::optional<std::uint32_t> modifier_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 11> kModifiers{{
      {"CmdOrCtrl", kModifierControl},
      {"CommandOrControl", kModifierControl},
      {"Ctrl", kModifierControl},
      {"Control", kModifierControl},
      {"Shift", kModifierShift},
      {"Alt", kModifierAlt},
      {"Option", kModifierAlt},
      {"Super", kModifierSuper},
      {"Meta", kModifierSuper},
      {"Cmd", kModifierSuper},
      {"Command", kModifierSuper},
  }};
  for (const auto& [known, bit] : kModifiers) {
    if (iequals(name, known)) return bit;
  }
  return std::nullopt;
}

struct KeyName {
  std::string_view name;
  AcceleratorKey key;
};

// Aliases share one value, so "Esc" and "Escape" compare equal once parsed. "Plus" has to exist as
// a word because the parser consumes every "+" as a separator, and "Space" because trimming
// removes a bare space.
const std::vector<KeyName>& named_keys() {
  static const std::vector<KeyName> keys{
      {"Plus", U'+'},
      {"Space", U' '},
      {"Tab", NamedKey::Tab},
      {"Enter", NamedKey::Enter},
      {"Return", NamedKey::Enter},
      {"Escape", NamedKey::Escape},
      {"Esc", NamedKey::Escape},
      {"Backspace", NamedKey::Backspace},
      {"Delete", NamedKey::Delete},
      {"Insert", NamedKey::Insert},
      {"Home", NamedKey::Home},
      {"End", NamedKey::End},
      {"PageUp", NamedKey::PageUp},
      {"PageDown", NamedKey::PageDown},
      {"Up", NamedKey::Up},
      {"ArrowUp", NamedKey::Up},
      {"Down", NamedKey::Down},
      {"ArrowDown", NamedKey::Down},
      {"Left", NamedKey::Left},
      {"ArrowLeft", NamedKey::Left},
      {"Right", NamedKey::Right},
      {"ArrowRight", NamedKey::Right},
      {"Comma", U','},
      {"Period", U'.'},
      {"Minus", U'-'},
      {"Equal", U'='},
      {"Slash", U'/'},
      {"Backslash", U'\\'},
      {"Semicolon", U';'},
      {"Quote", U'\''},
      {"Backquote", U'`'},
      {"BracketLeft", U'['},
      {"BracketRight", U']'},
  };
  return keys;
}

// Accepts "F1" to "F24" in either case. A lone "f" is too short and stays the letter key.
std::optional<NamedKey> function_key(std::string_view name) {
  if (name.size() < 2 || ascii_lower(name.front()) != 'f') return std::nullopt;
  std::string_view digits = name.substr(1);
  // Refuses padded forms such as "F01"; the size test above guarantees at least one character
  // here.
  if (digits.front() == '0') return std::nullopt;
  unsigned number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest must be digits, so "F5x" fails, as does a number too large for the type.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (number < 1 || number > 24) return std::nullopt;
  // Relies on F1 to F24 being consecutive in NamedKey: "F12" gives F1 + 12 - 1, which is F12.
  return static_cast<NamedKey>(static_cast<unsigned>(NamedKey::F1) + number - 1);
}

std::optional<AcceleratorKey> key_named(std::string_view name) {
  if (name.size() == 1) {
    char c = name.front();
    // Printable ASCII without the space. Letters are then stored in upper case, so "n" and "N"
    // give equal keys and Shift is recorded only when it is named.
    if (c < '!' || c > '~') return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return AcceleratorKey{static_cast<char32_t>(c)};
  }
  if (auto f = function_key(name)) return AcceleratorKey{*f};
  // The web's key-code names, such as "KeyN" and "Digit0".
  if (name.size() == 4 && iequals(name.substr(0, 3), "Key")) {
    char c = name[3];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return AcceleratorKey{static_cast<char32_t>(c)};
    return std::nullopt;
  }
  if (name.size() == 6 && iequals(name.substr(0, 5), "Digit")) {
    char c = name[5];
    if (c >= '0' && c <= '9') return AcceleratorKey{static_cast<char32_t>(c)};
    return std::nullopt;
  }
  for (const auto& known : named_keys()) {
    if (iequals(name, known.name)) return known.key;
  }
  return std::nullopt;
}

// Indexed by the enum's value, so this array must keep NamedKey's order and length. Each spelling
// must also be one that key_named accepts, or printed text would no longer parse.
std::string_view name_of(NamedKey key) {
  static constexpr std::array<std::string_view, 38> kNames{
      "F1",     "F2",       "F3",     "F4",        "F5",     "F6",     "F7",   "F8",
      "F9",     "F10",      "F11",    "F12",       "F13",    "F14",    "F15",  "F16",
      "F17",    "F18",      "F19",    "F20",       "F21",    "F22",    "F23",  "F24",
      "Tab",    "Enter",    "Escape", "Backspace", "Delete", "Insert", "Home", "End",
      "PageUp", "PageDown", "Up",     "Down",      "Left",   "Right",
  };
  return kNames[static_cast<std::size_t>(key)];
}

}  // namespace

// Any unknown or empty token rejects the whole text. "Ctrl++" splits into "Ctrl", "" and "", and
// fails on the empty modifier; the plus key is written "Ctrl+Plus".
std::optional<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    std::size_t plus = text.find('+', start);
    // For the last token `plus` is npos, and substr cuts the oversized count to the end of the
    // text. Even empty text pushes one token, so tokens.back() below is valid.
    tokens.push_back(trim(text.substr(start, plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  Accelerator accelerator;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    auto bit = modifier_named(tokens[i]);
    if (!bit) return std::nullopt;
    // Bits are combined with OR, so order and repetition of modifiers do not matter.
    accelerator.modifiers |= *bit;
  }
  auto key = key_named(tokens.back());
  if (!key) return std::nullopt;
  accelerator.key = *key;
  return accelerator;
}

std::string to_string(const Accelerator& accelerator) {
  std::string text;
  static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 4> kOrder{{
      {kModifierControl, "Control+"},
      {kModifierShift, "Shift+"},
      {kModifierAlt, "Alt+"},
      {kModifierSuper, "Super+"},
  }};
  for (const auto& [bit, name] : kOrder) {
    if ((accelerator.modifiers & bit) != 0) text += name;
  }
  if (const auto* c = std::get_if<char32_t>(&accelerator.key)) {
    // These two characters are spelled out because the parser would split at the first and trim
    // away the second.
    if (*c == U'+') {
      text += "Plus";
    } else if (*c == U' ') {
      text += "Space";
    } else {
      // The narrowing loses nothing for keys from parse_accelerator, whose characters are all
      // ASCII.
      text += static_cast<char>(*c);
    }
  } else {
    text += name_of(std::get<NamedKey>(accelerator.key));
  }
  return text;
}

}  // namespace shell
