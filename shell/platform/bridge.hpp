// The page-to-native command bridge. A web-process extension gives every frame a post function
// and reports the calling frame's origin with each call; here the call is checked against the
// access manifest and routed: names without "plugin:" to the program's handler, others to the
// service of that name or the shell's own command groups.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/platform/app_core.hpp"

namespace shell {

void attach_bridge_to_context(const std::shared_ptr<AppCore>& app, WebKitWebContext* context);
void attach_bridge_to_webview(const std::shared_ptr<AppCore>& app, WebKitWebView* webview,
                              const std::string& label);
// The first script of every page: hands the page API its transport and the per-process key.
std::string bridge_bootstrap_script(const AppCore& app);

// Local for the shell's own pages; Remote with the origin for every other document; "null" for
// opaque origins, which match nothing.
CallOrigin call_origin_of(std::string_view origin);

// Checks and routes one call; the call is answered through its responder.
void route_command(const App& app, CommandCall& call);

}  // namespace shell
