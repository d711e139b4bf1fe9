// The window shell's public interface: the handles that client code receives and the builder it
// starts from. Everything toolkit-specific stays behind these types.
//
// Threads: `App` and `Window` handles may be copied and used from any thread. Window operations
// requested off the main thread are posted to the main loop and carried out there in the order
// posted; the caller does not wait. Queries (is_minimized, is_maximized, is_fullscreen) answer on
// the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/app_definition.hpp"
#include "shell/core/command.hpp"
#include "shell/core/managed_state.hpp"
#include "shell/core/result.hpp"

namespace shell {

class App;
struct AppCore;
struct WindowCore;

// Events a window reports to its watchers.
struct WindowEvent {
  enum class Kind {
    Resized,
    Moved,
    CloseRequested,
    Destroyed,
    Focused,
    ScaleFactorChanged,
    DragDrop,
    ThemeChanged,
  };
  Kind kind;
  int x = 0, y = 0;           // Moved
  int width = 0, height = 0;  // Resized
  bool focused = false;       // Focused
};

enum class ProgressStatus { None, Normal, Indeterminate, Paused, Error };
struct ProgressState {
  ProgressStatus status = ProgressStatus::None;
  std::optional<std::uint64_t> progress;  // percent
};

// A handle to one window and its web view, addressed by label.
class Window {
 public:
  const std::string& label() const;

  Result<void> show() const;
  Result<void> hide() const;
  Result<void> unminimize() const;
  Result<void> focus() const;
  Result<void> set_fullscreen(bool on) const;
  Result<void> set_always_on_top(bool on) const;
  Result<void> maximize() const;
  Result<void> unmaximize() const;
  Result<void> minimize() const;
  Result<void> set_title(std::string title) const;
  Result<void> set_zoom(double factor) const;
  // Evaluates a script in the window's top-level page without waiting for its result.
  Result<void> eval(std::string script) const;
  Result<void> set_progress(ProgressState state) const;

  Result<bool> is_minimized() const;
  Result<bool> is_maximized() const;
  Result<bool> is_fullscreen() const;

  // Calls `listener` on the main thread for every event of this window until it is destroyed.
  void on_window_event(std::function<void(const Window&, const WindowEvent&)> listener) const;

  explicit Window(std::shared_ptr<WindowCore> core) : core_(std::move(core)) {}
  const std::shared_ptr<WindowCore>& core() const { return core_; }

 private:
  std::shared_ptr<WindowCore> core_;
};

// An app-wide event as a host listener sees it.
struct Event {
  std::string name;
  std::string payload;  // JSON text; "null" when the event carries none
};
using EventListenerId = std::uint64_t;

struct MenuEvent {
  std::string id;
};

// A service of the shell, registered on the builder and initialised in registration order.
class Plugin {
 public:
  virtual ~Plugin() = default;
  // The registration name; the page calls its commands as "plugin:" + name + "|" + command.
  virtual std::string_view name() const = 0;
  // Runs while the application is built. An error fails the build.
  virtual Result<void> initialise(const App& app, const nlohmann::json* settings);
  // Whether `initialise` needs the toolkit (and so a display). The toolkit is initialised right
  // before the first service that needs it.
  virtual bool needs_toolkit() const { return true; }
  // Scripts this service puts into every page, after the page API scripts.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  // Runs on the main thread right after a window of the definition has been created.
  virtual void window_created(const App& app, const Window& window);
  // Runs on the main thread once the windows exist and the setup hook has run.
  virtual void ready(const App& app);
  // Runs on the main thread while the application exits, in registration order.
  virtual void exiting(const App& app);
  // Handles "plugin:<name>|<command>", given the part after "|", after the access check passed;
  // returns false when the service has no such command.
  virtual bool handle_command(const App& app, std::string_view command, CommandCall& call);
};

// A cheap, copyable handle to the running application.
class App {
 public:
  const AppDefinition& definition() const;

  // Managed state: one value per type, reachable from every handler for the application's life.
  template <class T>
  T& state() const {
    return *static_cast<T*>(states().get(typeid(T), managed_type_name<T>()));
  }
  template <class T>
  T* try_state() const {
    return static_cast<T*>(states().find(typeid(T)));
  }
  template <class T>
  void manage(T value) const {
    states().put<T>(std::move(value));
  }
  // For values that cannot move (they hold a lock): built in place from `args`.
  template <class T, class... Args>
  void manage_emplace(Args&&... args) const {
    states().emplace<T>(std::forward<Args>(args)...);
  }

  std::optional<Window> get_window(std::string_view label) const;
  std::vector<Window> windows() const;

  // App-wide events: delivered to every page and every host listener. A null payload arrives as
  // JSON null.
  Result<void> emit(std::string_view name, const nlohmann::json& payload = nullptr) const;
  Result<void> emit_to(std::string_view target, std::string_view name,
                       const nlohmann::json& payload = nullptr) const;
  EventListenerId listen(std::string name, std::function<void(const Event&)> listener) const;
  void unlisten(EventListenerId id) const;

  // Every activation of any menu of the application (tray, page-built menus) reaches these.
  void on_menu_event(std::function<void(const App&, const MenuEvent&)> listener) const;
  void dispatch_menu_event(const MenuEvent& event) const;

  // Asks the loop to end with `code`; the services' exit work runs before the process ends.
  void exit(int code) const;

  bool on_main_thread() const;
  // Runs `work` on the main thread, in order with other posted work; never waits.
  void post(std::function<void()> work) const;

  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  const std::shared_ptr<AppCore>& core() const { return core_; }

 private:
  ManagedState& states() const;
  std::shared_ptr<AppCore> core_;
};

// Handles the program's own page commands (names without "plugin:"); returns whether it did.
using CommandHandler = std::function<bool(const App&, CommandCall&)>;
using SetupHook = std::function<Result<void>(const App&)>;

enum class RunEvent { Ready, ExitRequested, Exit };

class AppBuilder {
 public:
  // Creates the per-process bridge key; aborts when the system's random source fails.
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  // Registers a service; it is also managed state, reachable by its own type.
  template <class P>
  AppBuilder& plugin(std::shared_ptr<P> service) {
    add_plugin(service, typeid(P), managed_type_name<P>());
    return *this;
  }
  template <class T>
  AppBuilder& manage(T value) {
    pending_states().put<T>(std::move(value));
    return *this;
  }
  template <class T, class... Args>
  AppBuilder& manage_emplace(Args&&... args) {
    pending_states().emplace<T>(std::forward<Args>(args)...);
    return *this;
  }
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& setup(SetupHook hook);

  // Initialises the services in registration order, and GTK before the first one that needs it;
  // fails when the display cannot be opened.
  Result<App> build(AppDefinition definition);

 private:
  void add_plugin(std::shared_ptr<Plugin> service, std::type_index type, std::string type_name);
  ManagedState& pending_states();
  std::shared_ptr<AppCore> core_;
};

// Runs the main loop until the application exits, then ends the process with the exit status.
// Creating the windows or the setup hook failing ends the process with "Failed to setup app: ".
[[noreturn]] void run_event_loop(App app, std::function<void(const App&, RunEvent)> on_event);

// For hosts that run the main loop themselves (tests, benchmarks): creates the definition's
// windows and runs the setup hook now. Exit requests then only mark the application exited.
Result<void> launch(const App& app);
bool has_exited(const App& app);
int exit_code(const App& app);

}  // namespace shell
