/*
 * Shares one session bus connection among all callers and makes asynchronous method calls over it.
 * A call first waits for the connection, opened on demand, then is sent, and its outcome is turned
 * into a value or a readable error for the caller's callback. Callers that arrive while the
 * connection is opening queue up in the shared state.
 */
#include "shell/platform/session_bus.hpp"

#include "shell/platform/session_bus_address.hpp"

#include <memory>
#include <vector>

namespace shell {

namespace {

struct BusState {
  GObjectPtr<GDBusConnection> connection;
  bool opening = false;
  std::vector<std::function<void(Result<GDBusConnection*>)>> waiting;
};

BusState& bus_state() {
  static BusState* state = new BusState;  // lives as long as the process; never torn down
  return *state;
}

void on_opened(GObject*, GAsyncResult* result, gpointer) {
  BusState& state = bus_state();
  GErrorSlot error;
  auto connection = GObjectPtr<GDBusConnection>::adopt(
      g_dbus_connection_new_for_address_finish(result, error.out()));
  // The flag and queue are reset before any callback runs, so one that asks for the bus again
  // joins a fresh queue and does not alter the list being walked.
  state.opening = false;
  auto waiting = std::move(state.waiting);
  state.waiting.clear();
  if (!connection) {
    Error failure =
        make_error(std::string("the desktop session bus cannot be reached: ") + error.message());
    for (auto& ready : waiting) ready(failure);
    return;
  }
  // Our own connection must not end the process when the bus goes away.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  // Stored before the callbacks, so that a request made from inside one is answered at once.
  state.connection = std::move(connection);
  for (auto& ready : waiting) ready(state.connection.get());
}

}  // namespace

// The callback may run before this returns, when the connection is already open or there is no
// address; otherwise it runs later from on_opened. A closed connection is dropped and opened anew.
void with_session_bus(std::function<void(Result<GDBusConnection*>)> ready) {
  BusState& state = bus_state();
  if (state.connection && !g_dbus_connection_is_closed(state.connection.get())) {
    ready(state.connection.get());
    return;
  }
  state.connection.reset();
  state.waiting.push_back(std::move(ready));
  // One attempt serves everyone: three requests during opening make one connection and three
  // callbacks, in the order they came.
  if (state.opening) return;
  const std::optional<std::string>& address = session_bus_address();
  if (!address) {
    auto waiting = std::move(state.waiting);
    state.waiting.clear();
    for (auto& r : waiting) r(make_error("there is no desktop session bus"));
    return;
  }
  state.opening = true;
  g_dbus_connection_new_for_address(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, on_opened, nullptr);
}

bool is_no_owner_error(const GError* error) {
  if (error == nullptr) return false;
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
    return true;
  }
  // An error that was not mapped to a G_DBUS_ERROR code still carries its D-Bus name, so the names
  // are compared as well. Local errors have no remote name and give null.
  GCharPtr remote(g_dbus_error_get_remote_error(error));
  return remote && (g_strcmp0(remote.get(), "org.freedesktop.DBus.Error.ServiceUnknown") == 0 ||
                    g_strcmp0(remote.get(), "org.freedesktop.DBus.Error.NameHasNoOwner") == 0);
}

namespace {

struct PendingCall {
  BusCall call;
  std::function<void(Result<GVariantPtr>)> done;
};

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the call record, which is freed on every path once done has run.
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  GErrorSlot error;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
  if (reply != nullptr) {
    pending->done(GVariantPtr(reply));
    return;
  }
  const std::string& peer = pending->call.name;
  if (is_no_owner_error(error.get())) {
    pending->done(make_error("no " + peer + " service is running on the desktop session bus"));
  } else if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    pending->done(make_error("the " + peer + " service did not answer in time"));
  } else {
    // Stripping edits the message in place, so it is done on a copy. "GDBus.Error:a.b.C: disk
    // full" becomes "disk full".
    GErrorPtr copy(g_error_copy(error.get()));
    g_dbus_error_strip_remote_error(copy.get());
    pending->done(make_error("the " + peer + " service failed: " + copy->message));
  }
}

}  // namespace

void call_on_session_bus(BusCall call, std::function<void(Result<GVariantPtr>)> done) {
  // Shared because std::function requires a copyable callable. Whether the bus is missing or the
  // call completes, done runs once.
  auto pending = std::make_shared<PendingCall>(PendingCall{std::move(call), std::move(done)});
  with_session_bus([pending](Result<GDBusConnection*> bus) {
    if (!bus) {
      pending->done(bus.error());
      return;
    }
    // The record moves to a plain heap object that on_reply can receive as user data and delete.
    auto* owned = new PendingCall(std::move(*pending));
    const BusCall& oc = owned->call;
    // A reply whose type differs from reply_type arrives in on_reply as an error, so done gets
    // only values of the expected type.
    g_dbus_connection_call(bus.value(), oc.name.c_str(), oc.path.c_str(), oc.interface.c_str(),
                           oc.method.c_str(), oc.parameters.get(),
                           G_VARIANT_TYPE(oc.reply_type.c_str()), G_DBUS_CALL_FLAGS_NONE,
                           oc.timeout_ms, nullptr, on_reply, owned);
  });
}

}  // namespace shell
