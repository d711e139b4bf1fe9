// The client's built-in page files: the start page the main window opens on.
#pragma once

#include "shell/core/assets.hpp"

namespace zentrope_desktop_lib::app_shell {

// The table with the single file "/index.html"; its stored bytes stay in read-only data.
shell::AssetTable start_page_assets();

// Tells the start page, if it is what the window shows, that a link's navigation is about to be
// asked for, so that its hand-over cannot overtake it; anywhere else it does nothing.
inline constexpr const char* kLinkComingScript = "window.__zentropeStartPage?.linkComing()";

}  // namespace zentrope_desktop_lib::app_shell
