/*
 * Assembles the application in a builder, builds its definition on a separate thread, then builds
 * the application and enters the event loop. A failed build ends the process with its error
 * message.
 */
#include "src/lib/program.hpp"

#include <cstdlib>
#include <memory>

#include "app-shell/start_page_assets.hpp"
#include "config/app_definition.hpp"
#include "shell/app.hpp"
#include "shell/core/fatal.hpp"
#include "src/lib/large_stack_thread.hpp"
#include "src/lib/page_commands.hpp"
#include "src/lib/services.hpp"
#include "src/menu/zoom_state.hpp"
#include "src/tray/setup_app.hpp"

namespace zentrope_desktop_lib {

namespace {
constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
}

void program_entry() {
  run();
}

void run() {
  shell::AppBuilder builder;
  register_services(builder);
  // Menu zoom actions fetch this state from the application, so it has to be managed before one
  // arrives; 1.0 is the unscaled page.
  builder.manage_emplace<menu::ZoomState>(1.0);
  builder.invoke_handler(handle_page_command);
  builder.setup(
      [shortcut = record_shortcut()](const shell::App& app) { return setup_app(app, shortcut); });

  shell::AssetTable assets = app_shell::start_page_assets();
  // The thread is joined before this returns, so the definition is complete here and the large
  // stack serves this call alone.
  shell::AppDefinition definition = spawn_large_stack_thread(
      [assets = std::move(assets)]() mutable {
        return config::build_app_definition(std::move(assets));
      },
      "zentrope-config", kConfigThreadStack);

  auto app = builder.build(std::move(definition));
  if (!app) {
    shell::fatal("error while running the Zentrope desktop application: " + app.error().message);
  }
  shell::run_event_loop(std::move(app).value(), [](const shell::App&, shell::RunEvent) {});
}

}  // namespace zentrope_desktop_lib
