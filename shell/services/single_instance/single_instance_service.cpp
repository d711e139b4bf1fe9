#include "shell/services/single_instance/single_instance_service.hpp"

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/process_info.hpp"
#include "shell/platform/session_bus_address.hpp"

namespace shell {

namespace {

constexpr const char* kIntrospection =
    "<node><interface name='org.SingleInstance.DBus'>"
    "<method name='ExecuteCallback'><arg name='argv' type='as' direction='in'/>"
    "<arg name='cwd' type='s' direction='in'/></method>"
    "</interface></node>";

// A second launch waits this long for the running instance to take its command line.
constexpr int kHandoffTimeoutMs = 30000;

// Launches kept while the application is still starting; earlier ones are dropped.
constexpr std::size_t kMaxEarlyLaunches = 32;

constexpr guint32 kDoNotQueue = 0x4;
constexpr guint32 kPrimaryOwner = 1;

// A private connection, so the bus traffic of other parts of the process (the launcher library
// uses the shared one) never waits behind ours, and ours is dispatched on our own thread. It goes
// to the bus entry found reachable, so GLib never starts a bus of its own for the X display.
GObjectPtr<GDBusConnection> open_session_bus(GErrorSlot& error) {
  const std::optional<std::string>& address = session_bus_address();
  if (!address) return {};
  return GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
}

GVariantPtr argv_variant(const std::vector<std::string>& argv, const std::string& cwd) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  // Bus strings are UTF-8 text.
  for (const std::string& arg : argv) g_variant_builder_add(&builder, "s", as_text(arg).c_str());
  return GVariantPtr(g_variant_ref_sink(g_variant_new("(ass)", &builder, cwd.c_str())));
}

}  // namespace

struct SingleInstanceService::Server {
  App app{nullptr};
  SecondInstanceCallback callback;
  SingleInstanceNames names;
  GMainContextPtr context;
  GMainLoopPtr loop;
  GObjectPtr<GDBusConnection> connection;
  guint registration = 0;
  bool owner = false;
  std::thread thread;

  // Launches that arrive before the application is ready wait here; only the latest are kept,
  // since any program on the bus can call as often as it likes.
  std::mutex mutex;
  bool app_ready = false;
  std::deque<std::pair<std::vector<std::string>, std::string>> early;

  ~Server() {
    if (loop) g_main_loop_quit(loop.get());
    if (thread.joinable()) thread.join();
  }
};

namespace {

void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* server = static_cast<SingleInstanceService::Server*>(data);
  if (g_strcmp0(method, SingleInstanceNames::kMethod) != 0) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
    return;
  }
  GVariantIter* raw_iter = nullptr;
  const char* cwd = "";
  g_variant_get(parameters, "(as&s)", &raw_iter, &cwd);
  GVariantIterPtr iter(raw_iter);
  std::vector<std::string> argv;
  const char* arg = nullptr;
  while (g_variant_iter_next(iter.get(), "&s", &arg)) argv.emplace_back(arg);
  {
    std::lock_guard lock(server->mutex);
    if (!server->app_ready) {
      server->early.emplace_back(std::move(argv), cwd);
      if (server->early.size() > kMaxEarlyLaunches) server->early.pop_front();
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
  }
  // The callback only posts window work to the main thread, so the reply follows promptly.
  server->callback(server->app, std::move(argv), cwd);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

// Hands this launch's command line to the owner and waits for the reply, whatever it is.
void hand_over(GDBusConnection* connection, const SingleInstanceNames& names) {
  GVariantPtr args = argv_variant(process_arguments(), working_directory_text());
  // Whatever the answer, the handover is done; the reply only says that it arrived.
  GVariantPtr reply(g_dbus_connection_call_sync(
      connection, names.bus_name.c_str(), names.object_path.c_str(),
      SingleInstanceNames::kInterface, SingleInstanceNames::kMethod, args.get(), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kHandoffTimeoutMs, nullptr, nullptr));
}

}  // namespace

Result<SingleInstanceNames> single_instance_names(const std::string& identifier) {
  SingleInstanceNames names;
  names.bus_name = identifier + ".SingleInstance";
  if (!g_dbus_is_name(names.bus_name.c_str()) || g_dbus_is_unique_name(names.bus_name.c_str())) {
    return make_error("\"" + names.bus_name + "\" is not a valid D-Bus well-known name");
  }
  names.object_path = "/" + names.bus_name;
  for (char& c : names.object_path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return names;
}

SingleInstanceService::SingleInstanceService(SecondInstanceCallback callback)
    : callback_(std::move(callback)) {}
SingleInstanceService::~SingleInstanceService() = default;

bool SingleInstanceService::owns_name() const {
  return server_ && server_->owner;
}

Result<void> SingleInstanceService::initialise(const App& app, const nlohmann::json*) {
  auto names = single_instance_names(app.definition().product.identifier);
  if (!names) return names.error();

  auto server = std::make_unique<Server>();
  server->app = app;
  server->callback = callback_;
  server->names = names.value();
  server->context.reset(g_main_context_new());
  server->loop.reset(g_main_loop_new(server->context.get(), FALSE));

  enum class Outcome { Alone, Owner, Second };
  std::promise<Outcome> started;
  Server* s = server.get();
  server->thread = std::thread([s, &started] {
    g_main_context_push_thread_default(s->context.get());
    GErrorSlot error;
    s->connection = open_session_bus(error);
    if (!s->connection) {
      started.set_value(Outcome::Alone);  // no usable bus: run on our own
      g_main_context_pop_thread_default(s->context.get());
      return;
    }
    // Serve the method before asking for the name, so a launch that sees the name taken can
    // always be answered.
    GPtr<GDBusNodeInfo, g_dbus_node_info_unref> info(
        g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
    s->registration =
        g_dbus_connection_register_object(s->connection.get(), s->names.object_path.c_str(),
                                          info->interfaces[0], &kVTable, s, nullptr, nullptr);
    GVariantPtr reply(g_dbus_connection_call_sync(
        s->connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", s->names.bus_name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    guint32 answer = 0;
    if (reply) g_variant_get(reply.get(), "(u)", &answer);
    if (!reply) {
      started.set_value(Outcome::Alone);
    } else if (answer == kPrimaryOwner) {
      s->owner = true;
      started.set_value(Outcome::Owner);
      g_main_loop_run(s->loop.get());
    } else {
      g_dbus_connection_unregister_object(s->connection.get(), s->registration);
      s->registration = 0;
      started.set_value(Outcome::Second);
    }
    g_main_context_pop_thread_default(s->context.get());
  });
  Outcome outcome = started.get_future().get();

  if (outcome == Outcome::Second) {
    server->thread.join();
    hand_over(server->connection.get(), server->names);
    g_dbus_connection_flush_sync(server->connection.get(), nullptr, nullptr);
    std::fflush(nullptr);
    std::exit(0);
  }
  if (outcome == Outcome::Alone) server->thread.join();
  server_ = std::move(server);
  return {};
}

void SingleInstanceService::ready(const App& app) {
  if (!server_) return;
  decltype(server_->early) early;
  {
    std::lock_guard lock(server_->mutex);
    server_->app_ready = true;
    early.swap(server_->early);
  }
  for (auto& [argv, cwd] : early) callback_(app, std::move(argv), std::move(cwd));
}

void SingleInstanceService::exiting(const App&) {
  if (!server_ || !server_->owner) return;
  Server* s = server_.get();
  // Release the name so that the next launch becomes the owner at once.
  GVariantPtr released(g_dbus_connection_call_sync(
      s->connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReleaseName", g_variant_new("(s)", s->names.bus_name.c_str()), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
  // The bus thread only posts work, never waits for the main thread, so it ends promptly.
  g_main_loop_quit(s->loop.get());
  if (s->thread.joinable()) s->thread.join();
}

}  // namespace shell
