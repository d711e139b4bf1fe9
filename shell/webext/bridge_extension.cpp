// Runs inside the web engine's web process. For every frame it installs one function, the page
// side of the command bridge, and forwards each call to the UI process together with the calling
// frame's security origin as the engine knows it. The origin is read from an isolated script
// world, where page scripts cannot redefine `origin` or `location`, so a page cannot pass itself
// off as another origin; a sandboxed or data: frame reports the opaque origin "null".
//
// Message to the UI process, "shell-bridge-call": (key, command, origin, href, json, bytes,
// is_bytes).
// Reply: (ok, json) — the UI process leaves calls it drops unanswered.
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <memory>
#include <string>

#include "shell/platform/gobject_ptr.hpp"

namespace {

constexpr const char* kPostFunction = "__shell_bridge_post__";
constexpr const char* kMessageName = "shell-bridge-call";

WebKitScriptWorld* origin_world() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("shell-origin-probe");
  return world;
}

// One per document (a new document gets a new post function). Weak references, since a script
// can keep a detached frame's function and call it later. A document's origin never changes, so
// it is read once, on the first call.
struct FrameRef {
  GWeakRef page;
  GWeakRef frame;
  std::string origin;
  bool origin_read = false;
};

void free_frame_ref(gpointer data) {
  auto* ref = static_cast<FrameRef*>(data);
  g_weak_ref_clear(&ref->page);
  g_weak_ref_clear(&ref->frame);
  delete ref;
}

using shell::GCharPtr;
using shell::GObjectPtr;

struct PendingCall {
  GObjectPtr<JSCValue> callback;
};

std::string string_of(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return {};
  GCharPtr text(jsc_value_to_string(value));
  return text.get();
}

std::string eval_string(JSCContext* context, const char* script) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, script, -1));
  return string_of(value.get());
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  auto reply = GObjectPtr<WebKitUserMessage>::adopt(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr));
  // No reply means the call was dropped: the page's promise stays pending, as intended.
  if (!reply) return;
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) return;
  gboolean ok = FALSE;
  const char* json = "null";
  g_variant_get(params, "(b&s)", &ok, &json);
  auto ignored = GObjectPtr<JSCValue>::adopt(jsc_value_function_call(
      pending->callback.get(), G_TYPE_BOOLEAN, ok, G_TYPE_STRING, json, G_TYPE_NONE));
}

GVariant* bytes_of(JSCValue* payload) {
  gsize size = 0;
  const void* data = nullptr;
  if (jsc_value_is_typed_array(payload)) {
    // The page API sends bytes as a Uint8Array, whose length is its size in bytes.
    data = jsc_value_typed_array_get_data(payload, &size);
  } else if (jsc_value_is_array_buffer(payload)) {
    data = jsc_value_array_buffer_get_data(payload, &size);
  }
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, data ? size : 0, 1);
}

// post(key, command, payload, callback): payload is a JSON text, or a Uint8Array/ArrayBuffer.
void post(const char* key, const char* command, JSCValue* payload, JSCValue* callback,
          gpointer data) {
  auto* ref = static_cast<FrameRef*>(data);
  auto page =
      GObjectPtr<WebKitWebPage>::adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&ref->page)));
  auto frame =
      GObjectPtr<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&ref->frame)));
  if (!page || !frame || key == nullptr || command == nullptr || !jsc_value_is_function(callback)) {
    return;
  }
  if (!ref->origin_read) {
    auto probe = GObjectPtr<JSCContext>::adopt(
        webkit_frame_get_js_context_for_script_world(frame.get(), origin_world()));
    ref->origin = eval_string(probe.get(), "String(self.origin)");
    ref->origin_read = true;
  }
  const char* uri = webkit_frame_get_uri(frame.get());
  std::string href = uri != nullptr ? uri : "";

  bool is_bytes = jsc_value_is_typed_array(payload) || jsc_value_is_array_buffer(payload);
  std::string json = is_bytes || !jsc_value_is_string(payload) ? "{}" : string_of(payload);
  GVariant* bytes =
      is_bytes ? bytes_of(payload) : g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
  GVariant* params = g_variant_new("(sssss@ayb)", key, command, ref->origin.c_str(), href.c_str(),
                                   json.c_str(), bytes, is_bytes);
  auto* pending = new PendingCall{GObjectPtr<JSCValue>::retain(callback)};
  webkit_web_page_send_message_to_view(page.get(), webkit_user_message_new(kMessageName, params),
                                       nullptr, on_reply, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  auto* ref = new FrameRef;
  g_weak_ref_init(&ref->page, page);
  g_weak_ref_init(&ref->frame, frame);
  auto context =
      GObjectPtr<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto fn = GObjectPtr<JSCValue>::adopt(jsc_value_new_function(
      context.get(), kPostFunction, G_CALLBACK(post), ref, free_frame_ref, G_TYPE_NONE, 4,
      G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  jsc_context_set_value(context.get(), kPostFunction, fn.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
