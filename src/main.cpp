/*
 * Hands control to the start-up routine, which does not return.
 */
#include "src/lib/program.hpp"

int main() {
  zentrope_desktop_lib::program_entry();
  return 0;
}
