// The application object: builder, managed state, windows by label, host event listeners, menu
// listeners, the run loop and exit.
#include <gtk/gtk.h>
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

#include "shell/core/events.hpp"
#include "shell/core/fatal.hpp"
#include "shell/core/json_text.hpp"
#include "shell/platform/app_core.hpp"
#include "shell/platform/event_delivery.hpp"
#include "shell/platform/session_bus_address.hpp"

namespace shell {

// --- Plugin defaults --------------------------------------------------------------------------

Result<void> Plugin::initialise(const App&, const nlohmann::json*) {
  return {};
}
void Plugin::window_created(const App&, const Window&) {}
void Plugin::ready(const App&) {}
void Plugin::exiting(const App&) {}
// False means not handled: route_command then tries the command group of the same name before it
// rejects the call.
bool Plugin::handle_command(const App&, std::string_view, CommandCall&) {
  return false;
}

// --- App ---------------------------------------------------------------------------------------

const AppDefinition& App::definition() const {
  return core_->definition;
}
ManagedState& App::states() const {
  return core_->states;
}
bool App::on_main_thread() const {
  return core_->on_main_thread();
}

// Until launch sets loop_running, even work from the main thread goes through post_to_main. The
// thread is tested first, so this plain bool is read here on the main thread only.
void App::post(std::function<void()> work) const {
  if (core_->on_main_thread() && core_->loop_running) {
    work();
  } else {
    post_to_main(std::move(work));
  }
}

std::optional<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(core_->windows_mutex);
  auto it = core_->windows.find(label);
  if (it == core_->windows.end()) return std::nullopt;
  return Window(it->second);
}

// Fills a separate list under the lock, so the caller can walk it while windows come and go. The
// order is the map's, by label.
std::vector<Window> App::windows() const {
  std::lock_guard lock(core_->windows_mutex);
  std::vector<Window> out;
  for (auto& [label, core] : core_->windows) out.emplace_back(core);
  return out;
}

// Ids count up from 1 under events_mutex and are not handed out again after unlisten.
EventListenerId App::listen(std::string name, std::function<void(const Event&)> listener) const {
  std::lock_guard lock(core_->events_mutex);
  EventListenerId id = core_->next_listener_id++;
  core_->host_listeners.emplace(id, HostListener{std::move(name), std::move(listener)});
  return id;
}

void App::unlisten(EventListenerId id) const {
  std::lock_guard lock(core_->events_mutex);
  core_->host_listeners.erase(id);
}

// A bad name comes back as the error before anything is delivered. Passing no target is what sets
// this apart from emit_to.
Result<void> App::emit(std::string_view name, const nlohmann::json& payload) const {
  if (auto valid = validate_event_name(name); !valid) return valid;
  deliver_event(*this, std::string(name), json_text(payload), std::nullopt);
  return {};
}

Result<void> App::emit_to(std::string_view target, std::string_view name,
                          const nlohmann::json& payload) const {
  if (auto valid = validate_event_name(name); !valid) return valid;
  deliver_event(*this, std::string(name), json_text(payload), std::string(target));
  return {};
}

void App::on_menu_event(std::function<void(const App&, const MenuEvent&)> listener) const {
  std::lock_guard lock(core_->menu_mutex);
  core_->menu_listeners.push_back(std::move(listener));
}

// Calls a copy of the list with menu_mutex released, so a listener may itself call on_menu_event
// without deadlock; one added that way first hears the next event.
void App::dispatch_menu_event(const MenuEvent& event) const {
  std::vector<std::function<void(const App&, const MenuEvent&)>> listeners;
  {
    std::lock_guard lock(core_->menu_mutex);
    listeners = core_->menu_listeners;
  }
  for (auto& listener : listeners) listener(*this, event);
}

namespace {

// Runs the services' exit work once, then ends the loop. A host that runs the loop itself
// (launch) sees `exited` instead.
void finish(const std::shared_ptr<AppCore>& core, int code) {
  // Exit can be asked for more than once, as by App::exit and then the last window closing. The
  // exchange lets only the first request through, so its code stands: exit(3) followed by a
  // closing window still ends with 3.
  if (core->exiting.exchange(true)) return;
  core->exit_code = code;
  App app(core);
  if (core->run_handler) core->run_handler(app, RunEvent::ExitRequested);
  for (auto& plugin : core->plugins) plugin->exiting(app);
  release_trays(*core);
  if (core->run_handler) core->run_handler(app, RunEvent::Exit);
  // Set after the services, the trays and the Exit event are done, so a host polling has_exited
  // does not stop too early.
  core->exited = true;
  if (core->in_gtk_main) gtk_main_quit();
}

}  // namespace

// Hands finish to the main loop, whichever thread asks. The captured core keeps the shared record
// alive until then.
void App::exit(int code) const {
  std::shared_ptr<AppCore> core = core_;
  post_to_main([core, code] { finish(core, code); });
}

// --- AppBuilder ----------------------------------------------------------------------------------

namespace {

// Gives 64 lowercase hex digits, two for each of 32 random bytes: 0x3c becomes "3c". getrandom may
// return fewer bytes than asked for or be interrupted by a signal, so the loop carries on from
// filled until the array is full. Any other failure ends the process, so no key is made from
// unfilled bytes.
std::string random_bridge_key() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal("failed to read the system's random source for the bridge key");
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xf]);
  }
  return key;
}

}  // namespace

AppBuilder::AppBuilder() : core_(std::make_shared<AppCore>()) {
  core_->bridge_key = random_bridge_key();
}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

// Keeps the service in two places: by type among the pending states, and in plugins, whose order
// is the order of the initialise, ready and exiting calls.
void AppBuilder::add_plugin(std::shared_ptr<Plugin> service, std::type_index type,
                            std::string type_name) {
  core_->pending_states.put_erased(type, type_name, service);
  core_->plugins.push_back(std::move(service));
}

ManagedState& AppBuilder::pending_states() {
  return core_->pending_states;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  core_->command_handler = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  core_->setup_hook = std::move(hook);
  return *this;
}

namespace {

// gtk_init_check reports failure where gtk_init would end the process, so build can return it as
// an error.
Result<void> init_toolkit() {
  if (gtk_init_check(nullptr, nullptr)) return {};
  const char* display = g_getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    return make_error("failed to initialise GTK: cannot open the display (DISPLAY is not set)");
  }
  return make_error(std::string("failed to initialise GTK: cannot open the display ") + display);
}

}  // namespace

Result<App> AppBuilder::build(AppDefinition definition) {
  // Settled before any thread starts, since it may change the environment.
  (void)session_bus_address();
  // Recorded again because the builder may have been made on another thread; on_main_thread
  // compares against the thread that calls build.
  core_->main_thread = std::this_thread::get_id();
  core_->definition = std::move(definition);
  // Must precede the service loop, so that initialise already finds the values managed on the
  // builder.
  core_->states.absorb(core_->pending_states);
  App app(core_);
  // The toolkit comes up right before the first service that needs it, so a service that ends the
  // process early (a second launch handing over) does so without a display and without paying
  // for one. The web content starts right after the toolkit: the engine's processes take longer
  // to start than everything else the application does before its first paint.
  bool toolkit_ready = false;
  for (auto& plugin : core_->plugins) {
    if (!toolkit_ready && plugin->needs_toolkit()) {
      if (auto r = init_toolkit(); !r) return r.error();
      toolkit_ready = true;
      start_web_content(core_);
    }
    auto it = core_->definition.plugins.find(plugin->name());
    // Null tells the service that the definition has no settings under its name.
    const nlohmann::json* settings = it == core_->definition.plugins.end() ? nullptr : &it->second;
    if (auto r = plugin->initialise(app, settings); !r) {
      return make_error("failed to initialise service " + std::string(plugin->name()) + ": " +
                        r.error().message);
    }
  }
  // Reached when no service asked for the toolkit; the windows need it all the same.
  if (!toolkit_ready) {
    if (auto r = init_toolkit(); !r) return r.error();
    start_web_content(core_);
  }
  return app;
}

// --- Run loop ---------------------------------------------------------------------------------

Result<void> launch(const App& app) {
  std::shared_ptr<AppCore> core = app.core();
  // Set before the first window is made, so that App::post called on this thread during window
  // creation, the setup hook or ready runs its work at once.
  core->loop_running = true;
  for (const WindowSpec& spec : core->definition.windows) {
    if (!spec.create) continue;
    if (auto created = create_window(core, spec); !created) return created.error();
  }
  // Runs once the windows are made and before the services' ready. An error here skips both ready
  // and the Ready event.
  if (core->setup_hook) {
    if (auto r = core->setup_hook(app); !r) return r;
  }
  for (auto& plugin : core->plugins) plugin->ready(app);
  if (core->run_handler) core->run_handler(app, RunEvent::Ready);
  return {};
}

bool has_exited(const App& app) {
  return app.core()->exited;
}
int exit_code(const App& app) {
  return app.core()->exit_code;
}

// Does not return: the process ends with the code that finish stored. The handler and in_gtk_main
// are set before launch is posted, so Ready reaches the handler and finish knows to stop the loop.
// Launch itself runs from inside gtk_main.
void run_event_loop(App app, std::function<void(const App&, RunEvent)> on_event) {
  std::shared_ptr<AppCore> core = app.core();
  core->run_handler = std::move(on_event);
  core->in_gtk_main = true;
  post_to_main([app] {
    if (auto r = launch(app); !r) fatal("Failed to setup app: " + r.error().message);
  });
  gtk_main();
  std::fflush(nullptr);
  std::exit(core->exit_code);
}

// Called by the window layer when a window is gone; the last one ends the application.
void window_destroyed(const std::shared_ptr<AppCore>& core, const std::string& label) {
  bool last = false;
  {
    std::lock_guard lock(core->windows_mutex);
    core->windows.erase(label);
    last = core->windows.empty();
  }
  // Called with the lock released: exit hooks may call App::windows or get_window, which take the
  // same non-recursive mutex.
  if (last) finish(core, 0);
}

}  // namespace shell
