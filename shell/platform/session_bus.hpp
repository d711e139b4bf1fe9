// The desktop session bus for the services that talk to desktop peers (notifications, the file
// manager, the settings portal): one private connection to the bus that session_bus_address.hpp
// settles, opened asynchronously on first use and again after it closes. Everything here runs on
// the main thread and answers there; nothing waits on the bus.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/core/result.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// Hands the connection, or why there is none, to `ready`.
void with_session_bus(std::function<void(Result<GDBusConnection*>)> ready);

struct BusCall {
  std::string name, path, interface, method;
  GVariantPtr parameters;         // a tuple, or null for none
  std::string reply_type = "()";  // what the reply must hold
  int timeout_ms = 5000;
};

// Calls a method of a peer on the session bus; `done` gets the reply tuple or an error that says
// in words what went wrong (no bus, no such peer, no answer in time, the peer's own error).
void call_on_session_bus(BusCall call, std::function<void(Result<GVariantPtr>)> done);

// Whether `error` (from a bus call) means that nobody owns the called name.
bool is_no_owner_error(const GError* error);

}  // namespace shell
