// Progress on the desktop's launcher entry (Unity's LauncherEntry API through libunity, loaded at
// run time). Main thread only.
#pragma once

#include <string>

#include "shell/app.hpp"

namespace shell {

void update_launcher_progress(const std::string& desktop_id, const ProgressState& state);

}  // namespace shell
