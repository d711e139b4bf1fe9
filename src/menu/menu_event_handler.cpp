/*
 * Carries out the action behind an activated menu item. The event's id is looked up in the managed
 * action table, and a visit on the action's type sends it to a page script, a window call, the
 * opener service or the record toggle event. Most of these act on the main window and do nothing
 * to it when it is absent, and failures are dropped without a report.
 */
#include "src/menu/menu_event_handler.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "shell/services/opener/opener_service.hpp"
#include "src/menu/menu_actions.hpp"
#include "src/menu/page_scripts.hpp"
#include "src/menu/record_toggle.hpp"
#include "src/menu/zoom_state.hpp"

namespace zentrope_desktop_lib::menu {

// The setting last requested, off at start. The window is not asked for its own state, so this
// flag alone decides what the next toggle requests.
bool always_on_top_state = false;

namespace {

constexpr std::string_view kMainWindow = "main";

void run_in_main(const shell::App& app, std::string script) {
  if (auto main = app.get_window(kMainWindow)) (void)main->eval(std::move(script));
}

void toggle_fullscreen(const shell::App& app) {
  auto main = app.get_window(kMainWindow);
  if (!main) return;
  // A failed query counts as not full screen, so the toggle then switches full screen on.
  bool fullscreen = main->is_fullscreen().value_or(false);
  (void)main->set_fullscreen(!fullscreen);
}

void zoom(const shell::App& app, ZoomDirection direction) {
  auto& state = app.state<ZoomState>();
  // Held across the window lookup and the zoom call, so the web view always gets the factor that
  // is stored.
  auto factor = state.lock();
  *factor = zoom_step(*factor, direction);
  // The new factor stays stored even when there is no main window or the call fails, and the next
  // step starts from it.
  if (auto main = app.get_window(kMainWindow)) (void)main->set_zoom(*factor);
}

void toggle_always_on_top(const shell::App& app) {
  always_on_top_state = !always_on_top_state;
  if (auto main = app.get_window(kMainWindow)) (void)main->set_always_on_top(always_on_top_state);
}

void perform(const shell::App& app, const MenuAction& action) {
  std::visit(
      [&app](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Navigate>) {
          run_in_main(app, navigation_script(a.route));
        } else if constexpr (std::is_same_v<A, OpenExternal>) {
          (void)app.state<shell::OpenerService>().open_url(a.url);
        } else if constexpr (std::is_same_v<A, SetLanguage>) {
          run_in_main(app, language_switch_script(a.code));
        } else if constexpr (std::is_same_v<A, ToggleFullscreen>) {
          toggle_fullscreen(app);
        } else if constexpr (std::is_same_v<A, Reload>) {
          run_in_main(app, std::string(reload_script));
        } else if constexpr (std::is_same_v<A, Zoom>) {
          zoom(app, a.direction);
        } else if constexpr (std::is_same_v<A, ToggleAlwaysOnTop>) {
          toggle_always_on_top(app);
        } else if constexpr (std::is_same_v<A, RecordToggle>) {
          (void)emit_record_toggle(app);
        } else {
          // Only `SignOut` may reach this branch. A new alternative in `MenuAction` stops
          // compilation here until it has a branch of its own, rather than signing the user out.
          static_assert(std::is_same_v<A, SignOut>);
          run_in_main(app, std::string(sign_out_script));
        }
      },
      action);
}

}  // namespace

void handle_menu_event(const shell::App& app, const shell::MenuEvent& event) {
  // The action is copied out and the table's lock released before anything runs.
  std::optional<MenuAction> action = app.state<MenuActions>().find(event.id);
  // The handler hears every menu event of the application, so an id outside this table is ignored.
  if (action) perform(app, *action);
}

}  // namespace zentrope_desktop_lib::menu
