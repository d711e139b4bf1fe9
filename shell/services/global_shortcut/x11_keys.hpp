// How a KeyChord maps onto the X keyboard: the key's symbol and the core modifier mask.
#pragma once

#include <cstdint>
#include <string>

#include "shell/core/key_chord.hpp"
#include "shell/core/result.hpp"

namespace shell {

struct X11Chord {
  unsigned long keysym = 0;  // looked up in the keyboard's current map when grabbing
  unsigned modifiers = 0;    // core X modifier mask
};

// Letters only so far; other keys and unknown modifier bits are an error.
Result<X11Chord> x11_chord(const KeyChord& chord);

// "Control+Shift+R", for messages.
std::string describe_chord(const KeyChord& chord);

}  // namespace shell
