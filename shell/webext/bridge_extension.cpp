// Runs inside the web engine's web process. For every document it installs one function, the page
// side of the command bridge, and forwards each call to the UI process together with the security
// origin of the document that the function was installed for.
//
// A call is judged by that document alone. A function outlives its document: a script can keep a
// frame's function, move the frame to another origin and call through what it kept. So each
// document's function is bound to the document it was made for, and the frame remembers which of
// its documents is current; a call through the function of a document that the frame has left is
// refused here, in the web process, and never reaches the UI process. The origin is read when the
// document's function is installed, before any page script of that document has run, so page
// script cannot have redefined `origin`; a sandboxed or data: document reports the opaque origin
// "null".
//
// Message to the UI process, "shell-bridge-call": (key, command, origin, json, bytes, is_bytes).
// Reply: (ok, json) — the UI process leaves calls it drops unanswered, and a reply that arrives
// after its document is gone is dropped too.
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/platform/gobject_ptr.hpp"

namespace {

using shell::GCharPtr;
using shell::GObjectPtr;

constexpr const char* kPostFunction = "__shell_bridge_post__";
constexpr const char* kPageApiObject = "__SHELL_INTERNAL__";
constexpr const char* kMessageName = "shell-bridge-call";

// What a frame knows of its current document: which one it is and its origin. Kept on the
// frame object, which stays the same while the frame moves from document to document.
struct FrameState {
  std::uint64_t current_document = 0;
  std::string origin;
};

GQuark frame_state_quark() {
  static GQuark quark = g_quark_from_static_string("shell-bridge-frame-state");
  return quark;
}

FrameState& frame_state(WebKitFrame* frame) {
  auto* state = static_cast<FrameState*>(g_object_get_qdata(G_OBJECT(frame), frame_state_quark()));
  if (state == nullptr) {
    state = new FrameState;
    g_object_set_qdata_full(G_OBJECT(frame), frame_state_quark(), state,
                            [](gpointer p) { delete static_cast<FrameState*>(p); });
  }
  return *state;
}

// One per document: the function's own binding. Weak references, since a script can keep a
// detached frame's function and call it later.
struct DocumentBinding {
  GWeakRef page;
  GWeakRef frame;
  std::uint64_t document = 0;
};

void free_binding(gpointer data) {
  auto* binding = static_cast<DocumentBinding*>(data);
  g_weak_ref_clear(&binding->page);
  g_weak_ref_clear(&binding->frame);
  delete binding;
}

std::uint64_t next_document_id() {
  static std::uint64_t next = 0;
  return ++next;  // the web process's main thread is the only one that installs
}

// The frame, when `binding`'s document is still the frame's current document.
GObjectPtr<WebKitFrame> current_frame(DocumentBinding& binding) {
  auto frame =
      GObjectPtr<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&binding.frame)));
  if (!frame || frame_state(frame.get()).current_document != binding.document) return {};
  return frame;
}

// A call on its way to the UI process, and the document that made it.
struct PendingCall {
  GObjectPtr<JSCValue> callback;
  GWeakRef frame;
  std::uint64_t document = 0;

  ~PendingCall() { g_weak_ref_clear(&frame); }
};

std::string string_of(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return {};
  GCharPtr text(jsc_value_to_string(value));
  return text.get();
}

void call_back(JSCValue* callback, bool ok, const std::string& json) {
  auto ignored = GObjectPtr<JSCValue>::adopt(jsc_value_function_call(
      callback, G_TYPE_BOOLEAN, ok, G_TYPE_STRING, json.c_str(), G_TYPE_NONE));
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  auto reply = GObjectPtr<WebKitUserMessage>::adopt(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr));
  // No reply means the call was dropped: the page's promise stays pending, as intended.
  if (!reply) return;
  // The answer belongs to the document that asked; once the frame has moved on, nobody may read it.
  auto frame =
      GObjectPtr<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&pending->frame)));
  if (!frame || frame_state(frame.get()).current_document != pending->document) return;
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) return;
  gboolean ok = FALSE;
  const char* json = "null";
  g_variant_get(params, "(b&s)", &ok, &json);
  call_back(pending->callback.get(), ok != FALSE, json);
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
  auto* binding = static_cast<DocumentBinding*>(data);
  if (key == nullptr || command == nullptr || !jsc_value_is_function(callback)) return;
  auto page =
      GObjectPtr<WebKitWebPage>::adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page)));
  if (!page) return;
  auto frame = current_frame(*binding);
  if (!frame) {
    // The function's document is gone (the frame moved on or was removed): whoever kept the
    // function gets the refusal any unauthorised call gets, and the UI process sees nothing.
    call_back(callback, false,
              nlohmann::json("Command " + std::string(command) + " not allowed by ACL").dump());
    return;
  }
  const std::string& origin = frame_state(frame.get()).origin;

  bool is_bytes = jsc_value_is_typed_array(payload) || jsc_value_is_array_buffer(payload);
  std::string json = is_bytes || !jsc_value_is_string(payload) ? "{}" : string_of(payload);
  GVariant* bytes =
      is_bytes ? bytes_of(payload) : g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
  GVariant* params =
      g_variant_new("(ssss@ayb)", key, command, origin.c_str(), json.c_str(), bytes, is_bytes);
  auto* pending = new PendingCall{GObjectPtr<JSCValue>::retain(callback), {}, 0};
  g_weak_ref_init(&pending->frame, frame.get());
  pending->document = binding->document;
  webkit_web_page_send_message_to_view(page.get(), webkit_user_message_new(kMessageName, params),
                                       nullptr, on_reply, pending);
}

bool defined(JSCContext* context, const char* name) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_context_get_value(context, name));
  return value && !jsc_value_is_undefined(value.get());
}

std::string document_origin(JSCContext* context) {
  // Nothing of the new document has run yet, so the getter is the engine's own.
  auto value =
      GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, "String(self.origin)", -1));
  return string_of(value.get());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  auto context =
      GObjectPtr<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  FrameState& state = frame_state(frame);
  if (state.current_document != 0 && defined(context.get(), kPageApiObject)) {
    // The engine kept the window object for the new document (the first same-origin load after
    // a frame's initial empty document): the page API installed for it stays, and with it the
    // document it is bound to; only the origin is read again.
    state.origin = document_origin(context.get());
    return;
  }
  state.current_document = next_document_id();
  state.origin = document_origin(context.get());

  auto* binding = new DocumentBinding;
  g_weak_ref_init(&binding->page, page);
  g_weak_ref_init(&binding->frame, frame);
  binding->document = state.current_document;
  auto fn = GObjectPtr<JSCValue>::adopt(jsc_value_new_function(
      context.get(), kPostFunction, G_CALLBACK(post), binding, free_binding, G_TYPE_NONE, 4,
      G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  jsc_context_set_value(context.get(), kPostFunction, fn.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
