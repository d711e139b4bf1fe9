// The application's table of page-made resources (see shell/core/resource_registry.hpp), tied to
// the windows: what a window's pages made goes when the window closes or its web view commits a
// new document, so nothing outlives the page that made it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/resource_registry.hpp"
#include "shell/platform/app_core.hpp"

namespace shell {

class ResourceTable {
 public:
  // The application's table, made on first use.
  static ResourceTable& of(const App& app);

  ResourceRegistry& registry() { return registry_; }

  // Files `resource` for the window `window` and starts watching that window.
  void add(const App& app, const std::string& window, ResourceId id,
           std::shared_ptr<Resource> resource, std::optional<ResourceId> parent = std::nullopt);

  // Called when a watched window's pages are gone: `closed` when the window itself is.
  using ReleaseListener =
      std::function<void(const App& app, const std::string& window, bool closed)>;
  void on_release(ReleaseListener listener) { listeners_.push_back(std::move(listener)); }

  // Watches `window` (once per window) so that the release listeners hear of it.
  void watch(const App& app, const std::string& window);

 private:
  struct Watch;
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  void release(const App& app, const std::string& window, bool closed);

  ResourceRegistry registry_;
  std::map<std::string, std::unique_ptr<Watch>> watches_;
  std::vector<ReleaseListener> listeners_;
};

}  // namespace shell
