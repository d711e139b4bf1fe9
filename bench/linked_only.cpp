// The client's binary without its work: the same libraries and static initialisers, and a main that
// returns at once. Its exec-to-exit time is what dynamic linking and loading cost every launch of
// the client, a second launch included (see run-second-launch.sh).
#include "src/lib/program.hpp"

int main(int argc, char**) {
  // Referring to the entry keeps the whole client linked in, as in the real binary.
  volatile auto entry = &zentrope_desktop_lib::program_entry;
  return argc > 1000 ? (entry(), 0) : 0;
}
