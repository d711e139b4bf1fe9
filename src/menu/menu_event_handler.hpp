// Carries out the application menu's actions for menu events from any menu of the application.
#pragma once

#include "shell/app.hpp"

namespace zentrope_desktop_lib::menu {

// Whether the program last asked the main window to stay above others. The window's own state is
// never read back, so the two can disagree when the window was absent at a toggle. Main thread
// only.
extern bool always_on_top_state;

// Runs the action recorded for the event's id; ids without one are ignored. Failures of the
// window, page, opener and event operations are dropped. Main thread only.
void handle_menu_event(const shell::App& app, const shell::MenuEvent& event);

}  // namespace zentrope_desktop_lib::menu
