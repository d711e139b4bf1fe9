// "app": what the page may ask about the application.
#include <cstdlib>

#include "shell/platform/commands/command_groups.hpp"

namespace shell {

// The handlers capture `product` by value because they outlive this function; it holds no state
// and reads the App passed with each call. Its explicit return type makes it hand out a reference
// instead of copying the ProductInfo.
CommandTable app_commands() {
  auto product = [](const App& app) -> const ProductInfo& { return app.definition().product; };
  return {
      {"name",
       [=](const App& app, CommandCall& call) { resolve_command(call, product(app).name); }},
      {"version",
       [=](const App& app, CommandCall& call) {
         // The page gets the version as text, not as the parts of the version object.
         resolve_command(call, product(app).version.to_string());
       }},
      {"identifier",
       [=](const App& app, CommandCall& call) { resolve_command(call, product(app).identifier); }},
      {"ulvek_version",
       [](const App&, CommandCall& call) { resolve_command(call, kShellVersion); }},
      {"bundle_type",
       [](const App&, CommandCall& call) {
         // Only an AppImage says what it is; other installs cannot tell.
         const char* appimage = std::getenv("APPIMAGE");
         // An empty APPIMAGE counts as unset. Both branches are spelled as json because the
         // conditional operator needs one common type.
         resolve_command(call, appimage != nullptr && *appimage != '\0' ? nlohmann::json("appimage")
                                                                        : nlohmann::json(nullptr));
       }},
      {"supports_multiple_windows",
       [](const App&, CommandCall& call) { resolve_command(call, true); }},
      {"register_listener", [](const App&, CommandCall& call) { resolve_command(call); }},
      {"remove_listener", [](const App&, CommandCall& call) { resolve_command(call); }},
  };
}

}  // namespace shell
