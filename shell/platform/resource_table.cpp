/*
 * Ties the registry of page-made resources to window life. The first add or watch for a window
 * hooks its web view's loads and its destruction; either event leads to release, which tells the
 * listeners and then empties the registry of that window's resources.
 */
#include "shell/platform/resource_table.hpp"

namespace shell {

// The signal handler gets this object's raw address, so it lives on the heap and stays put when
// the map changes. Its weak pointers keep neither the application nor the window alive.
struct ResourceTable::Watch {
  std::weak_ptr<AppCore> app;
  std::weak_ptr<WindowCore> window;
  std::string label;
  SignalConnection load_changed;
};

void ResourceTable::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A committed load is a new document: the old one's page API, and with it every handle to what
  // it made, is gone.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* watch = static_cast<Watch*>(data);
  auto core = watch->app.lock();
  if (!core) return;
  App app(core);
  // A copy, so the label stays valid throughout release even if a listener replaces this watch.
  std::string label = watch->label;
  ResourceTable::of(app).release(app, label, false);
}

ResourceTable& ResourceTable::of(const App& app) {
  if (auto* table = app.try_state<ResourceTable>()) return *table;
  app.manage_emplace<ResourceTable>();
  return app.state<ResourceTable>();
}

void ResourceTable::add(const App& app, const std::string& window, ResourceId id,
                        std::shared_ptr<Resource> resource, std::optional<ResourceId> parent) {
  watch(app, window);
  registry_.add(id, window, std::move(resource), parent);
}

void ResourceTable::watch(const App& app, const std::string& label) {
  auto window = app.get_window(label);
  if (!window) return;
  auto it = watches_.find(label);
  // A new window under an old label has another core, so it gets a new watch that replaces the old
  // one.
  if (it != watches_.end() && it->second->window.lock() == window->core()) return;

  auto watch = std::make_unique<Watch>();
  watch->app = app.core();
  watch->window = window->core();
  watch->label = label;
  if (WebKitWebView* view = window->core()->webview) {
    gulong id = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch.get());
    watch->load_changed = SignalConnection(view, id);
  }
  std::weak_ptr<AppCore> weak_app = app.core();
  std::weak_ptr<WindowCore> weak_window = window->core();
  window->on_window_event(
      [weak_app, weak_window, label](const Window& w, const WindowEvent& event) {
        if (event.kind != WindowEvent::Kind::Destroyed) return;
        auto core = weak_app.lock();
        if (!core || w.core() != weak_window.lock()) return;
        App handle(core);
        ResourceTable& table = ResourceTable::of(handle);
        table.release(handle, label, true);
        // Looked up again after release, since listeners may have changed the map. The entry goes
        // only if it still belongs to the destroyed window, not to a successor under the same
        // label.
        auto watched = table.watches_.find(label);
        if (watched != table.watches_.end() && watched->second->window.lock() == w.core()) {
          table.watches_.erase(watched);
        }
      });
  watches_[label] = std::move(watch);
}

void ResourceTable::release(const App& app, const std::string& window, bool closed) {
  // Listeners first, while the resources are still filed: they take down what shows them.
  auto listeners = listeners_;
  // The loop runs over a copy because a listener may cause another to be added, which could move
  // the vector's storage under it.
  for (auto& listener : listeners) listener(app, window, closed);
  auto released = registry_.release_owner(window);
  released.clear();
}

}  // namespace shell
