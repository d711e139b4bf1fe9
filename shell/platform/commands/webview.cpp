// "webview": the web views of the windows, and the web inspector. Positions and sizes are
// physical pixels, like the window group's.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "shell/platform/app_core.hpp"
#include "shell/platform/commands/addressed_window.hpp"
#include "shell/platform/commands/command_groups.hpp"

namespace shell {

namespace {

using ViewCommand =
    std::function<Result<nlohmann::json>(const Window&, WebKitWebView*, const CommandArgs&)>;

std::pair<std::string, GroupCommand> on_webview(std::string name, ViewCommand command) {
  GroupCommand run = [name, command = std::move(command)](const App& app, CommandCall& call) {
    CommandArgs args(call, name);
    auto window = addressed_webview(app, call, args);
    if (!window) return reject_command(call, window.error().message);
    if (auto gdk = realised_window(window.value()); !gdk) {
      return reject_command(call, gdk.error().message);
    }
    WebKitWebView* view = window.value().core()->webview;
    if (view == nullptr) return reject_command(call, "the window has no web view");
    answer(call, command(window.value(), view, args));
  };
  return {std::move(name), std::move(run)};
}

int scale_of(WebKitWebView* view) {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(view)));
}

}  // namespace

CommandTable webview_commands() {
  return {
      {"get_all_webviews",
       [](const App& app, CommandCall& call) {
         nlohmann::json views = nlohmann::json::array();
         for (const Window& w : app.windows()) {
           if (w.core()->webview == nullptr) continue;
           views.push_back({{"label", w.label()}, {"windowLabel", w.label()}});
         }
         resolve_command(call, std::move(views));
       }},
      // Where the web view sits inside its window's client area (below a menu bar, say).
      on_webview(
          "webview_position",
          [](const Window& w, WebKitWebView* view, const CommandArgs&) -> Result<nlohmann::json> {
            int x = 0, y = 0, s = scale_of(view);
            if (!gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(w.core()->window), 0,
                                                  0, &x, &y)) {
              return make_error("the web view is not placed in its window yet");
            }
            return nlohmann::json{{"x", x * s}, {"y", y * s}};
          }),
      on_webview(
          "webview_size",
          [](const Window&, WebKitWebView* view, const CommandArgs&) -> Result<nlohmann::json> {
            int s = scale_of(view);
            return nlohmann::json{
                {"width", gtk_widget_get_allocated_width(GTK_WIDGET(view)) * s},
                {"height", gtk_widget_get_allocated_height(GTK_WIDGET(view)) * s}};
          }),
      // The inspector exists only where developer tools were turned on for the web view: by the
      // window's definition, or by the user starting the client with ZENTROPE_DEVTOOLS=1. No page
      // can turn them on.
      on_webview(
          "internal_toggle_devtools",
          [](const Window& w, WebKitWebView* view, const CommandArgs&) -> Result<nlohmann::json> {
            if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) {
              return make_error("developer tools are not enabled for window " +
                                nlohmann::json(w.label()).dump() +
                                "; start the client with ZENTROPE_DEVTOOLS=1 to enable them");
            }
            WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
            if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
              webkit_web_inspector_close(inspector);
            } else {
              webkit_web_inspector_show(inspector);
            }
            return nlohmann::json(nullptr);
          }),
  };
}

}  // namespace shell
