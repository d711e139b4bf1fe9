// Which session bus the process uses. An address is judged by GLib's own syntax and connection
// rules: every entry of a list, in order, escapes decoded; the first entry that accepts a
// connection is the bus, as it would be for GLib. An "autolaunch:" entry never counts, since
// trying it would start a bus rather than find one.
#pragma once

#include <optional>
#include <string>

namespace shell {

// The first entry of `address` that accepts a connection, or nothing when none does (also when
// no entry parses).
std::optional<std::string> reachable_bus_entry(const std::string& address);

// `entry` as the web engine's sandbox can take it, or nothing when it cannot. The sandbox reads
// DBUS_SESSION_BUS_ADDRESS without GLib: for a "unix:" address it takes the text after the first
// "path=" up to the next ",", undecoded, as the socket to hand its bus proxy, and ends the whole
// process when nothing is there. A path is therefore spelled without escapes, which is possible
// only when it holds no byte that the address syntax must escape.
std::optional<std::string> sandbox_bus_address(const std::string& entry);

// Decided once per process, on the first call, which must come before the process starts any
// thread: the reachable entry of DBUS_SESSION_BUS_ADDRESS when that is set, else the socket "bus"
// in XDG_RUNTIME_DIR (or /run/user/<uid>) when it accepts a connection; nothing when there is no
// bus to reach. DBUS_SESSION_BUS_ADDRESS is left holding the bus alone, in the sandbox's form;
// it is dropped when there is no bus, or when the sandbox cannot take the bus's path (the web
// content then runs without a session bus, while our own connections still reach it here).
const std::optional<std::string>& session_bus_address();

}  // namespace shell
