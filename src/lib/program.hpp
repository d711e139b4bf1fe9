// The process entry and the start-up routine.
#pragma once

namespace zentrope_desktop_lib {

// Calls `run`; nothing else.
void program_entry();

// Registers the services, builds the configuration on its own thread, builds the application and
// runs its loop. Does not return: the loop ends the process.
[[noreturn]] void run();

}  // namespace zentrope_desktop_lib
