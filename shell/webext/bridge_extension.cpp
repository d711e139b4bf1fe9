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
#include <string>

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

struct PendingCall {
  JSCValue* callback;  // owned
};

std::string eval_string(JSCContext* context, const char* script) {
  JSCValue* value = jsc_context_evaluate(context, script, -1);
  std::string out;
  if (value != nullptr && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    out = text;
    g_free(text);
  }
  if (value != nullptr) g_object_unref(value);
  return out;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  if (reply != nullptr) {
    GVariant* params = webkit_user_message_get_parameters(reply);
    gboolean ok = FALSE;
    const char* json = "null";
    if (params != nullptr && g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) {
      g_variant_get(params, "(b&s)", &ok, &json);
      JSCValue* ret = jsc_value_function_call(pending->callback, G_TYPE_BOOLEAN, ok, G_TYPE_STRING,
                                              json, G_TYPE_NONE);
      if (ret != nullptr) g_object_unref(ret);
    }
    g_object_unref(reply);
  }
  // No reply means the call was dropped: the page's promise stays pending, as intended.
  g_object_unref(pending->callback);
  delete pending;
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
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&ref->page));
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&ref->frame));
  if (page != nullptr && frame != nullptr && key != nullptr && command != nullptr &&
      jsc_value_is_function(callback)) {
    if (!ref->origin_read) {
      JSCContext* probe = webkit_frame_get_js_context_for_script_world(frame, origin_world());
      ref->origin = eval_string(probe, "String(self.origin)");
      ref->origin_read = true;
      g_object_unref(probe);
    }
    const std::string& origin = ref->origin;
    const char* uri = webkit_frame_get_uri(frame);
    std::string href = uri != nullptr ? uri : "";

    bool is_bytes = jsc_value_is_typed_array(payload) || jsc_value_is_array_buffer(payload);
    std::string json = "{}";
    if (!is_bytes && jsc_value_is_string(payload)) {
      char* text = jsc_value_to_string(payload);
      json = text;
      g_free(text);
    }
    GVariant* bytes = is_bytes ? bytes_of(payload)
                               : g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
    GVariant* params = g_variant_new("(sssss@ayb)", key, command, origin.c_str(), href.c_str(),
                                     json.c_str(), bytes, is_bytes);
    auto* pending = new PendingCall{JSC_VALUE(g_object_ref(callback))};
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, params),
                                         nullptr, on_reply, pending);
  }
  if (page != nullptr) g_object_unref(page);
  if (frame != nullptr) g_object_unref(frame);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  auto* ref = new FrameRef;
  g_weak_ref_init(&ref->page, page);
  g_weak_ref_init(&ref->frame, frame);
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* fn = jsc_value_new_function(context, kPostFunction, G_CALLBACK(post), ref,
                                        free_frame_ref, G_TYPE_NONE, 4, G_TYPE_STRING,
                                        G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, kPostFunction, fn);
  g_object_unref(fn);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
