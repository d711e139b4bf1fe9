#include "shell/platform/bridge.hpp"

#include <glib.h>

#include <string_view>

#include "shell/core/access/command_check.hpp"
#include "shell/core/json_text.hpp"
#include "shell/platform/commands/command_groups.hpp"

namespace shell {

namespace {

constexpr const char* kMessageName = "shell-bridge-call";

// Where the extension lives relative to the running executable, the same in the build tree and
// under the install prefix.
std::string extension_directory() {
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  if (!exe) return {};
  GCharPtr dir(g_path_get_dirname(exe.get()));
  GCharPtr joined(g_build_filename(dir.get(), ZENTROPE_EXTENSION_RELDIR, nullptr));
  GCharPtr canonical(g_canonicalize_filename(joined.get(), nullptr));
  return canonical.get();
}

void on_initialize_extensions(WebKitWebContext* context, gpointer) {
  std::string dir = extension_directory();
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
}

struct BridgeView {
  std::weak_ptr<AppCore> app;
  std::string label;
};

}  // namespace

CallOrigin call_origin_of(std::string_view origin) {
  // The origin of the calling document, as the engine reported it, decides Local or Remote and
  // is what the manifest's patterns match: the document's address can change under it
  // (history.pushState), its origin cannot.
  std::string_view local = kLocalOrigin;
  if (origin == local) return CallOrigin::local();
  std::string local_scheme_prefix = std::string(kLocalScheme) + ":";
  if (origin.substr(0, local_scheme_prefix.size()) == local_scheme_prefix) {
    return CallOrigin::local();
  }
  // Opaque origins ("null": sandboxed frames, data: documents) match no grant.
  if (origin == "null" || origin.empty()) return CallOrigin::remote("null");
  return CallOrigin::remote(std::string(origin));
}

namespace {

void reply(WebKitUserMessage* message, bool ok, const nlohmann::json& value) {
  std::string json = json_text(value);
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kMessageName, g_variant_new("(bs)", ok, json.c_str())));
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* view = static_cast<BridgeView*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), kMessageName) != 0) return FALSE;
  auto app = view->app.lock();
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!app || params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ssssayb)"))) {
    return TRUE;  // dropped unanswered
  }
  const char *key, *command, *origin, *json;
  GVariant* bytes = nullptr;
  gboolean is_bytes = FALSE;
  g_variant_get(params, "(&s&s&s&s@ayb)", &key, &command, &origin, &json, &bytes, &is_bytes);
  GVariantPtr bytes_owner(bytes);
  // A call without this process's key did not come through the page API: no answer at all.
  if (app->bridge_key != key) return TRUE;

  CommandCall call;
  call.name = command;
  call.window_label = view->label;
  call.webview_label = view->label;
  call.origin = call_origin_of(origin);
  if (is_bytes) {
    gsize size = 0;
    const auto* data_ptr =
        static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
    call.payload = std::vector<std::uint8_t>(data_ptr, data_ptr + size);
  } else {
    nlohmann::json args = nlohmann::json::parse(json, nullptr, false);
    if (args.is_discarded()) args = nlohmann::json::object();
    call.payload = std::move(args);
  }
  // The reference travels as a plain pointer and is taken over on the main thread: answers may
  // come from any thread, and the engine's objects are touched on the main thread only.
  auto* held = WEBKIT_USER_MESSAGE(g_object_ref(message));
  call.responder = Responder([held](bool ok, nlohmann::json value) {
    post_to_main([held, ok, value = std::move(value)] {
      auto owned = GObjectPtr<WebKitUserMessage>::adopt(held);
      reply(owned.get(), ok, value);
    });
  });
  route_command(App(app), call);
  return TRUE;
}

}  // namespace

void attach_bridge_to_context(const std::shared_ptr<AppCore>&, WebKitWebContext* context) {
  // The sandboxed web process can only load the extension from a folder it is shown.
  std::string dir = extension_directory();
  if (!dir.empty()) webkit_web_context_add_path_to_sandbox(context, dir.c_str(), TRUE);
  g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_initialize_extensions),
                   nullptr);
}

void attach_bridge_to_webview(const std::shared_ptr<AppCore>& app, WebKitWebView* webview,
                              const std::string& label) {
  auto* view = new BridgeView{app, label};
  g_signal_connect_data(
      webview, "user-message-received", G_CALLBACK(on_user_message), view,
      [](gpointer p, GClosure*) { delete static_cast<BridgeView*>(p); }, GConnectFlags{});
}

void route_command(const App& app, CommandCall& call) {
  const AppCore& core = *app.core();
  CommandCheck check = check_command(core.definition.access, call.name, call.window_label,
                                     call.webview_label, call.origin);
  if (check.outcome == CommandCheck::Outcome::Refused) {
    reject_command(call, check.error);
    return;
  }
  call.grants = std::move(check.grants);
  constexpr std::string_view kPrefix = "plugin:";
  std::string_view name = call.name;
  if (name.substr(0, kPrefix.size()) != kPrefix) {
    bool handled = core.command_handler && core.command_handler(app, call);
    if (!handled) reject_command(call, "Command " + call.name + " not found");
    return;
  }
  std::string_view rest = name.substr(kPrefix.size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    reject_command(call, "Command " + call.name + " not found");
    return;
  }
  std::string_view group = rest.substr(0, bar);
  std::string_view command = rest.substr(bar + 1);
  for (const auto& plugin : core.plugins) {
    if (plugin->name() == group) {
      if (plugin->handle_command(app, command, call)) return;
      break;
    }
  }
  if (const CommandTable* table = find_command_group(group)) {
    if (dispatch_command(*table, app, command, call)) return;
  }
  // Granted, but this build has no such command: say so rather than pretend it worked.
  reject_command(call, "Command " + call.name + " is not implemented");
}

std::string bridge_bootstrap_script(const AppCore& app) {
  // The key stays inside this closure; the raw post function is taken off the window so that only
  // the page API can reach it. The object the page API works through is frozen, and the receivers
  // of app-wide events and of menu activations can be attached once each, by the page API's own
  // script, which runs next: a page cannot swap in a receiver of its own and read what is meant
  // for the pages that listen.
  return "(function(){var key=" + nlohmann::json(app.bridge_key).dump() +
         ";var post=window.__shell_bridge_post__;"
         "try{delete window.__shell_bridge_post__;}catch(e){}"
         "if(typeof post!=='function')return;"
         "var hooks=Object.create(null);"
         "var internal=Object.freeze({"
         "dispatch:function(name,payload){if(hooks.event)hooks.event(name,payload);},"
         "menuActivated:function(e){if(hooks.menu)hooks.menu(e);},"
         "attach:function(kind,fn){if((kind==='event'||kind==='menu')&&!hooks[kind]&&"
         "typeof fn==='function')hooks[kind]=fn;},"
         "invoke:function(cmd,args){"
         "return new Promise(function(resolve,reject){"
         "var bytes=args instanceof ArrayBuffer?new Uint8Array(args):"
         "(ArrayBuffer.isView(args)?new "
         "Uint8Array(args.buffer,args.byteOffset,args.byteLength):null);"
         "var payload=bytes||JSON.stringify(args===undefined?{}:args);"
         "post(key,String(cmd),payload,function(ok,json){var v=JSON.parse(json);"
         "ok?resolve(v):reject(v);});});}});"
         "Object.defineProperty(window,'__SHELL_INTERNAL__',{value:internal,configurable:false,"
         "enumerable:false,writable:false});})();";
}

}  // namespace shell
