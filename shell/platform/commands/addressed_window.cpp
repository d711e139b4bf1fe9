/*
 * Both public lookups share one helper, which picks the label, finds a live window under it and
 * then checks that the call may reach it. Failures come back as error Results whose text names the
 * label. A window returned this way is only known to be alive, so code that needs its GdkWindow
 * goes on to realised_window, which checks for itself.
 */
#include "shell/platform/commands/addressed_window.hpp"

#include "shell/platform/app_core.hpp"

namespace shell {

namespace {

// Dumping through JSON adds the quotes and escapes the text, so the label a"b appears as "a\"b" in
// a message.
std::string quote_label(const std::string& label) {
  return nlohmann::json(label).dump();
}

// Whether one of the call's grants names `label` among its windows (or web views).
bool granted_for(const CommandCall& call, const std::string& label, bool webview) {
  for (const CommandGrant& grant : call.grants) {
    for (const GlobPattern& pattern : webview ? grant.webviews : grant.windows) {
      if (pattern.matches(label)) return true;
    }
  }
  return false;
}

Result<Window> addressed(const App& app, const CommandCall& call, const CommandArgs& args,
                         bool webview) {
  auto named = args.optional_string("label");
  if (!named) return named.error();
  const std::string& own = webview ? call.webview_label : call.window_label;
  std::string label = named.value().value_or(own);
  const char* kind = webview ? "web view" : "window";
  auto window = app.get_window(label);
  if (!window || !window->core()->alive) {
    return make_error(std::string("no ") + kind + " labelled " + quote_label(label));
  }
  // A window grant also opens the web view of the same label, but a web-view grant does not open
  // the window.
  if (label != own && !granted_for(call, label, webview) &&
      !(webview && granted_for(call, label, false))) {
    return make_error(std::string("the ") + kind + " " + quote_label(label) +
                      " is not the calling page's own");
  }
  return *window;
}

}  // namespace

Result<Window> addressed_window(const App& app, const CommandCall& call, const CommandArgs& args) {
  return addressed(app, call, args, false);
}

Result<Window> addressed_webview(const App& app, const CommandCall& call, const CommandArgs& args) {
  return addressed(app, call, args, true);
}

Result<GdkWindow*> realised_window(const Window& window) {
  const WindowCore& core = *window.core();
  if (!core.alive || core.window == nullptr) {
    return make_error("window " + quote_label(core.label) + " is closed");
  }
  // GTK gives null until the widget is realised, so this case gets its own message.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(core.window));
  if (gdk == nullptr) return make_error("window " + quote_label(core.label) + " is not realised");
  return gdk;
}

}  // namespace shell
