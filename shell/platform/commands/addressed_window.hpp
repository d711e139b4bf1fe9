// The window (or web view) a page command addresses: the one its optional "label" argument names,
// else the window of the calling page. A page may address only its own window, unless one of the
// grants that let the call through names the other window too.
#pragma once

#include <gtk/gtk.h>

#include "shell/app.hpp"
#include "shell/core/command_args.hpp"

namespace shell {

Result<Window> addressed_window(const App& app, const CommandCall& call, const CommandArgs& args);

// The same for the web-view commands, whose labels are web-view labels. Every window holds one
// web view, which carries the window's label.
Result<Window> addressed_webview(const App& app, const CommandCall& call, const CommandArgs& args);

// The window's toolkit objects, or the error for a window that is closed or not yet realised.
// Main thread only.
Result<GdkWindow*> realised_window(const Window& window);

}  // namespace shell
