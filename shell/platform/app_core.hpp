// The application's and the windows' shared records behind the App and Window handles. Internal
// to the platform layer and the services.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

struct WindowCore {
  std::string label;
  std::weak_ptr<AppCore> app;
  // Owned by GTK as a toplevel; valid while `alive`. Touched on the main thread only.
  GtkWindow* window = nullptr;
  WebKitWebView* webview = nullptr;
  std::atomic<bool> alive{true};
  std::vector<std::function<void(const Window&, const WindowEvent&)>> listeners;
  int last_x = 0, last_y = 0, last_width = 0, last_height = 0;
  bool was_iconified = false;
};

struct TrayTable;  // platform/tray.cpp

struct HostListener {
  std::string event;
  std::function<void(const Event&)> callback;
};

struct AppCore {
  std::thread::id main_thread = std::this_thread::get_id();
  AppDefinition definition;
  ManagedState states;
  ManagedState pending_states;  // values managed on the builder, joined at build time
  std::vector<std::shared_ptr<Plugin>> plugins;
  CommandHandler command_handler;
  SetupHook setup_hook;
  std::string bridge_key;  // per-process secret the page bootstrap script carries
  GObjectPtr<WebKitWebContext> web_context;
  // Web views made and loading before their windows exist, by window label (main thread only).
  std::map<std::string, GObjectPtr<WebKitWebView>, std::less<>> early_webviews;

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowCore>, std::less<>> windows;

  std::mutex events_mutex;
  std::map<EventListenerId, HostListener> host_listeners;
  EventListenerId next_listener_id = 1;

  std::mutex menu_mutex;
  std::vector<std::function<void(const App&, const MenuEvent&)>> menu_listeners;

  // Trays by id: made with the first tray, released while the application exits.
  std::shared_ptr<TrayTable> trays;

  std::function<void(const App&, RunEvent)> run_handler;
  std::atomic<bool> exiting{false};
  int exit_code = 0;
  bool loop_running = false;  // windows exist and the main loop is being run
  bool in_gtk_main = false;   // run by run_event_loop, which ends the process afterwards
  bool exited = false;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
};

// Posts `work` to the main loop; runs it at once when already on the main thread and `inline_ok`.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and returns once it has run: at once when the caller is the main
// thread, else posted to the loop. The caller must not be a thread that the main thread waits for.
void run_on_main_and_wait(const AppCore& app, const std::function<void()>& work);

// Takes every tray off the desktop and deletes their icon files (platform/tray.cpp).
void release_trays(AppCore& app);

// Creates a window of the definition with its web view, shows it and tells the services.
Result<std::shared_ptr<WindowCore>> create_window(const std::shared_ptr<AppCore>& app,
                                                  const WindowSpec& spec);
// Starts the web content of the definition's windows as early as the toolkit allows: the web
// context, the engine's network process, and each window's web view with its page loading. The
// engine's processes then start while the rest of the application is built, and the windows,
// made later, take their web views over.
void start_web_content(const std::shared_ptr<AppCore>& app);
// The shared web context: website data, the local-origin scheme and the bridge's transport.
WebKitWebContext* ensure_web_context(const std::shared_ptr<AppCore>& app);
// Resolves a window spec's page: paths are served from the local origin.
std::string page_url_for(const std::string& url);

// The local origin from which the shell serves the built-in pages.
inline constexpr const char* kLocalScheme = "app";
inline constexpr const char* kLocalOrigin = "app://localhost";

}  // namespace shell
