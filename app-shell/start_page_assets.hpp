// The client's built-in page files: the start page the main window opens on.
#pragma once

#include "shell/core/assets.hpp"

namespace zentrope_desktop_lib::app_shell {

// The table with the single file "/index.html"; its stored bytes stay in read-only data.
shell::AssetTable start_page_assets();

}  // namespace zentrope_desktop_lib::app_shell
