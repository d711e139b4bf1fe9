// Web views of the shell's windows: the shared web context, the local-origin scheme that serves
// the built-in pages, and the scripts put into every page.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/platform/app_core.hpp"

namespace shell {

Result<WebKitWebView*> create_webview(const std::shared_ptr<AppCore>& app, const WindowSpec& spec);
// Loads a window's page: an address, or a page of the local origin.
void load_page(const AppCore& app, WebKitWebView* webview, const std::string& url);

// The scripts every page of a window gets, in order: the bridge bootstrap, the page API scripts of
// the definition, then each service's own page scripts.
std::vector<std::string> page_scripts_for(const AppCore& app);

}  // namespace shell
