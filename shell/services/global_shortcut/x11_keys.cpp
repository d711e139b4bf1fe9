/*
 * Turns a KeyChord into X11 terms (a keysym and a core modifier mask) or into text for messages.
 * Neither function keeps state; x11_chord can refuse a chord, while describe_chord gives text even
 * for one that x11_chord refuses.
 */
#include "shell/services/global_shortcut/x11_keys.hpp"

#include <X11/X.h>
#include <X11/keysym.h>

namespace shell {

namespace {

constexpr std::uint32_t kKnownModifiers =
    modifier::kAlt | modifier::kControl | modifier::kShift | modifier::kSuper;

bool is_letter(std::uint8_t key) {
  return key >= key::kA && key <= key::letter('Z');
}

}  // namespace

Result<X11Chord> x11_chord(const KeyChord& chord) {
  // Refused rather than dropped: ignoring an unknown bit would yield a chord with fewer modifiers
  // than were asked for.
  if ((chord.modifiers & ~kKnownModifiers) != 0) {
    return make_error("the shortcut has modifier bits this keyboard does not have");
  }
  if (!is_letter(chord.key)) {
    return make_error("key " + std::to_string(chord.key) + " cannot be used for a shortcut");
  }
  // The keysyms for a to z are consecutive, so an offset of 17 from kA gives XK_r.
  X11Chord out;
  // Lower case: the symbol a letter key produces without Shift, which XKeysymToKeycode finds.
  out.keysym = XK_a + (chord.key - key::kA);
  if ((chord.modifiers & modifier::kControl) != 0) out.modifiers |= ControlMask;
  if ((chord.modifiers & modifier::kShift) != 0) out.modifiers |= ShiftMask;
  // By X convention Mod1 carries Alt and Mod4 carries Super.
  if ((chord.modifiers & modifier::kAlt) != 0) out.modifiers |= Mod1Mask;
  if ((chord.modifiers & modifier::kSuper) != 0) out.modifiers |= Mod4Mask;
  return out;
}

std::string describe_chord(const KeyChord& chord) {
  std::string text;
  auto add = [&text](const char* part) {
    if (!text.empty()) text += '+';
    text += part;
  };
  if ((chord.modifiers & modifier::kControl) != 0) add("Control");
  if ((chord.modifiers & modifier::kAlt) != 0) add("Alt");
  if ((chord.modifiers & modifier::kShift) != 0) add("Shift");
  if ((chord.modifiers & modifier::kSuper) != 0) add("Super");
  if (is_letter(chord.key)) {
    add(std::string(1, static_cast<char>('A' + (chord.key - key::kA))).c_str());
  } else {
    add(("key " + std::to_string(chord.key)).c_str());
  }
  return text;
}

}  // namespace shell
