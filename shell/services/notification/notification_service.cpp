/*
 * Carries page commands to the desktop's notification daemon over D-Bus and tracks what it is
 * showing. A command is looked up in a table, its arguments are read and checked, and the shared
 * NotificationCenter makes the asynchronous bus calls, whose replies settle the page's request
 * through a copied Responder. The centre's list of active notifications maps page ids to daemon
 * ids: successful sends fill it, while close replies, the daemon's signals and a change of daemon
 * or connection empty it. A send first subscribes to those signals and learns whether the daemon
 * reads markup, since the body's escaping depends on that.
 */
#include "shell/services/notification/notification_service.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "shell/core/notification_request.hpp"
#include "shell/platform/commands/command_table.hpp"
#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/session_bus.hpp"

namespace shell {

namespace service_scripts {
extern const std::string_view notification_page_js;
}

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Ties the id the page knows to the one the daemon assigned, which replacing and closing need.
// Title and body are kept as the page gave them, before any markup escaping, so get_active returns
// the original text.
struct ActiveNotification {
  std::int32_t id;          // the page's
  std::uint32_t daemon_id;  // the daemon's
  std::string title;
  std::string body;
};

}  // namespace

// Main thread only. Bus callbacks hold a reference, so the record outlives what it started.
struct NotificationCenter : std::enable_shared_from_this<NotificationCenter> {
  std::string app_name;
  std::string app_icon;
  std::string desktop_entry;

  std::vector<ActiveNotification> active;  // in the order sent
  // Where fresh_id starts looking. It is not reset when the daemon changes, so numbering carries
  // on from there.
  std::int32_t next_id = 1;

  GObjectPtr<GDBusConnection> watched;  // the connection the subscriptions below are on
  guint closed_subscription = 0;
  guint owner_subscription = 0;
  // Empty until a GetCapabilities reply has been read, and emptied again by forget_daemon, which
  // makes the next send ask anew.
  std::optional<bool> body_markup;  // whether the daemon reads markup in bodies

  // The subscriptions hold a plain `this`, not a reference, so they must be gone before the record
  // is.
  ~NotificationCenter() { unwatch(); }

  // Does nothing when no connection is watched. The connection is released last, because
  // unsubscribing needs it, and the two ids mean something on that connection alone.
  void unwatch() {
    if (!watched) return;
    g_dbus_connection_signal_unsubscribe(watched.get(), closed_subscription);
    g_dbus_connection_signal_unsubscribe(watched.get(), owner_subscription);
    watched.reset();
  }

  // Daemon ids and capabilities belong to one daemon. Kept across a change, an old id could
  // replace or close an unrelated notification of the new one.
  void forget_daemon() {
    active.clear();
    body_markup.reset();
  }

  // Drops the entry the daemon reports closed, for whatever reason. An id that is not in the list
  // removes nothing, which is the normal case when close() has already erased it on its own reply.
  static void on_closed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer data) {
    // g_variant_get needs a value that matches its format string, so a signal of another shape is
    // ignored before it is unpacked.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
    guint32 daemon_id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &daemon_id, &reason);
    auto& list = static_cast<NotificationCenter*>(data)->active;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const ActiveNotification& n) { return n.daemon_id == daemon_id; }),
        list.end());
  }

  // A daemon that goes away takes its notifications with it; the next one may read markup
  // differently.
  static void on_owner_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                               GVariant*, gpointer data) {
    static_cast<NotificationCenter*>(data)->forget_daemon();
  }

  // Called at the start of each send and does nothing while the connection stays the same. On a
  // new connection the old subscriptions and everything learnt through them are dropped first.
  void watch(GDBusConnection* bus) {
    if (watched.get() == bus) return;
    unwatch();
    forget_daemon();
    // Holding a reference keeps the connection alive until unwatch() has unsubscribed from it.
    watched = GObjectPtr<GDBusConnection>::retain(bus);
    // With the well-known name as sender, only the daemon that owns it is heard.
    closed_subscription = g_dbus_connection_signal_subscribe(
        bus, kName, kInterface, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        on_closed, this, nullptr);
    // The bus itself sends this signal, with the affected name as first argument. Matching that
    // argument against kName matters: otherwise any client joining or leaving the bus would clear
    // the list.
    owner_subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kName, G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, this, nullptr);
  }

  // Gives null when the page's id is not shown. The pointer goes into the vector, so it must not
  // be kept across a change to `active` or a bus call.
  ActiveNotification* find(std::int32_t id) {
    auto it = std::find_if(active.begin(), active.end(),
                           [&](const ActiveNotification& n) { return n.id == id; });
    return it == active.end() ? nullptr : &*it;
  }

  // Pages may choose ids themselves, so the counter steps over those in use: with next_id at 1 and
  // the page showing 1 and 2, this returns 3 and leaves 4. The counter moves on at once because an
  // entry joins `active` only when the daemon replies; two sends in flight would otherwise share
  // an id.
  std::int32_t fresh_id() {
    while (find(next_id) != nullptr || next_id <= 0) {
      next_id = next_id == std::numeric_limits<std::int32_t>::max() ? 1 : next_id + 1;
    }
    return next_id++;
  }

  using Sent = std::function<void(Result<std::int32_t>)>;

  // Gets the bus, watches it, learns the daemon's capabilities if they are not known, then hands
  // over to notify(). A failure at any of these steps goes to `done` as an error; success gives it
  // the page's id, not the daemon's.
  void send(NotificationRequest request, Sent done) {
    auto self = shared_from_this();
    with_session_bus([self, request = std::move(request),
                      done = std::move(done)](Result<GDBusConnection*> bus) mutable {
      if (!bus) return done(make_error("cannot show the notification: " + bus.error().message));
      self->watch(bus.value());
      // Known from an earlier send to the same daemon, so the extra round trip is skipped.
      if (self->body_markup) return self->notify(std::move(request), std::move(done));
      BusCall capabilities{kName, kPath, kInterface, "GetCapabilities", nullptr, "(as)"};
      call_on_session_bus(
          std::move(capabilities), [self, request = std::move(request),
                                    done = std::move(done)](Result<GVariantPtr> reply) mutable {
            if (!reply)
              return done(make_error("cannot show the notification: " + reply.error().message));
            bool markup = false;
            // Unpacking "(as)" allocates the iterator, which `owned` frees. The strings read with
            // "&s" are borrowed from the reply and stay valid while it lives.
            GVariantIter* iter = nullptr;
            g_variant_get(reply.value().get(), "(as)", &iter);
            GVariantIterPtr owned(iter);
            const char* capability = nullptr;
            while (g_variant_iter_next(iter, "&s", &capability)) {
              if (g_strcmp0(capability, "body-markup") == 0) markup = true;
            }
            // Stored before notify() runs, which reads it to decide on escaping.
            self->body_markup = markup;
            self->notify(std::move(request), std::move(done));
          });
    });
  }

  // Expects body_markup to be settled already; an empty value counts as plain text and the body
  // goes out unescaped.
  void notify(NotificationRequest request, Sent done) {
    std::int32_t id = request.id.value_or(0);
    if (!request.id) id = fresh_id();
    // Zero asks the daemon for a new notification. If the page sent id 7 and the daemon answered
    // 42, sending 7 again passes 42 here, so the shown one is replaced instead of a second
    // appearing.
    std::uint32_t replaces = 0;
    if (const ActiveNotification* shown = find(id)) replaces = shown->daemon_id;

    // A daemon that reads markup would otherwise render page-given tags, links and images.
    std::string body = request.body;
    if (body_markup.value_or(false)) {
      // For example, "<b>hi</b>" becomes "&lt;b&gt;hi&lt;/b&gt;", which the daemon shows as the
      // literal text.
      GCharPtr escaped(g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size())));
      body = escaped.get();
    }
    // g_variant_new below consumes the builder, so it needs no clearing afterwards.
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(desktop_entry.c_str()));
    if (request.silent) {
      g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    }
    const std::string& icon = request.icon ? *request.icon : app_icon;
    // The null stands for an empty list of actions, and -1 leaves the time on screen to the
    // daemon.
    GVariant* parameters =
        g_variant_new("(susssasa{sv}i)", app_name.c_str(), replaces, icon.c_str(),
                      request.title.c_str(), body.c_str(), nullptr, &hints, -1);
    // g_variant_new returns a floating reference; sinking it gives GVariantPtr one of its own to
    // release.
    BusCall call{kName, kPath, kInterface, "Notify", GVariantPtr(g_variant_ref_sink(parameters)),
                 "(u)"};
    auto self = shared_from_this();
    call_on_session_bus(std::move(call), [self, id, request = std::move(request),
                                          done = std::move(done)](Result<GVariantPtr> reply) {
      if (!reply) return done(make_error("cannot show the notification: " + reply.error().message));
      guint32 daemon_id = 0;
      g_variant_get(reply.value().get(), "(u)", &daemon_id);
      // Looked up again, not carried over from before the call: the list may have changed while
      // the reply was on its way. An id shown twice updates its entry, which keeps its place, so a
      // page id appears once.
      if (ActiveNotification* shown = self->find(id)) {
        *shown = {id, daemon_id, request.title, request.body};
      } else {
        self->active.push_back({id, daemon_id, request.title, request.body});
      }
      done(id);
    });
  }

  // Closes the page's notifications `ids` that are still shown; `done` runs once all are closed.
  void close(std::vector<std::int32_t> ids, std::function<void(Result<void>)> done) {
    // Ids that are not shown are skipped, so closing a notification that has already gone counts
    // as success.
    std::vector<std::uint32_t> daemon_ids;
    for (std::int32_t id : ids) {
      if (const ActiveNotification* shown = find(id)) daemon_ids.push_back(shown->daemon_id);
    }
    // With no call to wait for, no reply would ever bring the count to zero, so `done` must run
    // here.
    if (daemon_ids.empty()) return done({});
    // Shared by the reply handlers of one close(). `left` counts replies still due and `error`
    // keeps the first failure. With three ids and the second failing, `left` goes 2, 1, 0 and
    // `done` runs once, after the third reply, with that error.
    struct Pending {
      std::size_t left;
      std::optional<Error> error;
      std::function<void(Result<void>)> done;
    };
    auto pending = std::make_shared<Pending>(Pending{daemon_ids.size(), {}, std::move(done)});
    auto self = shared_from_this();
    for (std::uint32_t daemon_id : daemon_ids) {
      BusCall call{kName, kPath, kInterface, "CloseNotification",
                   GVariantPtr(g_variant_ref_sink(g_variant_new("(u)", daemon_id)))};
      // The entry is erased on the reply as well as on NotificationClosed, so the list is right by
      // the time `done` runs, whichever comes first. A failed close leaves its entry in place.
      call_on_session_bus(std::move(call), [self, pending, daemon_id](Result<GVariantPtr> reply) {
        if (reply) {
          auto& list = self->active;
          list.erase(
              std::remove_if(list.begin(), list.end(),
                             [&](const ActiveNotification& n) { return n.daemon_id == daemon_id; }),
              list.end());
        } else if (!pending->error) {
          pending->error = make_error("cannot close the notification: " + reply.error().message);
        }
        if (--pending->left > 0) return;
        pending->error ? pending->done(*pending->error) : pending->done({});
      });
    }
  }
};

namespace {

using Handler = void (*)(const std::shared_ptr<NotificationCenter>&, CommandCall&);

// Serves both "notify" and "show". Options are read in full before the centre is involved, so bad
// arguments never reach the bus.
void notify(const std::shared_ptr<NotificationCenter>& center, CommandCall& call,
            std::string_view command) {
  CommandArgs args(call, command);
  auto options = args.value("options");
  if (!options) return reject_command(call, options.error().message);
  auto request = read_notification_options(options.value(), args, "options");
  if (!request) return reject_command(call, request.error().message);
  // Copied because the reply may arrive after this handler has returned, when `call` can no longer
  // be relied on.
  Responder responder = call.responder;
  center->send(std::move(request).value(), [responder](Result<std::int32_t> sent) {
    sent ? responder.resolve(sent.value()) : responder.reject(sent.error().message);
  });
}

// Sends the notifications one after another; the first failure ends the batch.
void send_batch(const std::shared_ptr<NotificationCenter>& center,
                std::shared_ptr<std::vector<NotificationRequest>> requests, std::size_t next,
                Responder responder) {
  // Each success starts the next index from its callback, which keeps the order. If the second of
  // three fails, the page gets "notification 2 of 3: ...", the first stays shown and the third is
  // not sent.
  if (next == requests->size()) return responder.resolve(nullptr);
  center->send((*requests)[next], [center, requests, next, responder](Result<std::int32_t> sent) {
    if (!sent) {
      return responder.reject("notification " + std::to_string(next + 1) + " of " +
                              std::to_string(requests->size()) + ": " + sent.error().message);
    }
    send_batch(center, requests, next + 1, responder);
  });
}

void batch(const std::shared_ptr<NotificationCenter>& center, CommandCall& call) {
  CommandArgs args(call, "batch");
  auto list = args.value("notifications");
  if (!list) return reject_command(call, list.error().message);
  if (!list.value().is_array()) {
    return reject_command(call, args.invalid("notifications", list.value(), "a sequence").message);
  }
  // Every notification is read before any is sent, so a bad one sends none.
  auto requests = std::make_shared<std::vector<NotificationRequest>>();
  for (const nlohmann::json& options : list.value()) {
    auto request = read_notification_options(options, args, "notifications");
    if (!request) return reject_command(call, request.error().message);
    requests->push_back(std::move(request).value());
  }
  // An empty list resolves at once, since index 0 already equals the size.
  send_batch(center, requests, 0, call.responder);
}

// Ids as the page gives them: numbers, or notification objects with an "id".
Result<std::optional<std::vector<std::int32_t>>> read_ids(const CommandArgs& args, bool required) {
  // An absent list and an empty one differ: without `required`, absence gives an empty optional,
  // which close_listed takes as everything shown, while [] gives an empty vector and closes
  // nothing.
  nlohmann::json list = args.optional_value("notifications");
  if (list.is_null()) {
    if (required) {
      // Asked again through value() to obtain its error for a missing argument. When it does yield
      // a value, the argument was an explicit null and is reported as the wrong type.
      auto missing = args.value("notifications");
      if (!missing) return missing.error();
      return args.invalid("notifications", list, "a sequence of notification ids");
    }
    return std::optional<std::vector<std::int32_t>>{};
  }
  if (!list.is_array()) {
    return args.invalid("notifications", list, "a sequence of notification ids");
  }
  std::vector<std::int32_t> ids;
  for (const nlohmann::json& item : list) {
    // Both 5 and {"id": 5} lead to 5. An object without "id" stays as it is and fails the number
    // check below.
    const nlohmann::json* id = &item;
    if (item.is_object() && item.contains("id")) id = &item["id"];
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Unsigned values are compared as unsigned first: 18446744073709551615 read as a signed 64-bit
    // number would become -1 and pass. Floating-point numbers such as 3.0 are refused too.
    const bool fits = id->is_number_unsigned()
                          ? id->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                          : id->is_number_integer() && id->get<std::int64_t>() >= kMin &&
                                id->get<std::int64_t>() <= kMax;
    if (!fits) return args.invalid("notifications", item, "a notification id (i32)");
    ids.push_back(static_cast<std::int32_t>(id->get<std::int64_t>()));
  }
  return std::optional<std::vector<std::int32_t>>(std::move(ids));
}

// Backs "cancel", which must name its notifications, and "remove_active", which closes everything
// shown when no list is given.
void close_listed(const std::shared_ptr<NotificationCenter>& center, CommandCall& call,
                  std::string_view command, bool required) {
  CommandArgs args(call, command);
  auto ids = read_ids(args, required);
  if (!ids) return reject_command(call, ids.error().message);
  std::vector<std::int32_t> chosen;
  if (ids.value()) {
    chosen = std::move(*ids.value());
  } else {
    for (const ActiveNotification& n : center->active) chosen.push_back(n.id);
  }
  Responder responder = call.responder;
  center->close(std::move(chosen), [responder](Result<void> closed) {
    closed ? responder.resolve(nullptr) : responder.reject(closed.error().message);
  });
}

// Answers from the centre's own list without asking the daemon, so it covers what this service
// sent, not other programs' notifications.
void get_active(const std::shared_ptr<NotificationCenter>& center, CommandCall& call) {
  nlohmann::json list = nlohmann::json::array();
  for (const ActiveNotification& n : center->active) {
    list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}});
  }
  resolve_command(call, std::move(list));
}

// Channels, action types and listeners are notions of other platforms; this desktop has no place
// to keep them, so a call that would create one says so rather than pretend it worked.
void unavailable(CommandCall& call, std::string_view what) {
  reject_command(call, std::string(what) + " are not available on this platform");
}

// The transparent comparator lets handle_command look up a string_view without building a string.
// The lambdas capture nothing, which is what allows them to convert to the plain function pointer
// Handler.
const std::map<std::string, Handler, std::less<>>& commands() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"notify", [](const auto& c, CommandCall& call) { notify(c, call, "notify"); }},
      {"show", [](const auto& c, CommandCall& call) { notify(c, call, "show"); }},
      {"batch", batch},
      {"cancel", [](const auto& c, CommandCall& call) { close_listed(c, call, "cancel", true); }},
      {"remove_active",
       [](const auto& c, CommandCall& call) { close_listed(c, call, "remove_active", false); }},
      {"get_active", get_active},
      // Nothing is ever scheduled (a schedule is refused), so nothing is pending.
      {"get_pending",
       [](const auto&, CommandCall& call) { resolve_command(call, nlohmann::json::array()); }},
      {"is_permission_granted",
       [](const auto&, CommandCall& call) { resolve_command(call, true); }},
      {"request_permission",
       [](const auto&, CommandCall& call) { resolve_command(call, "granted"); }},
      {"permission_state",
       [](const auto&, CommandCall& call) { resolve_command(call, "granted"); }},
      {"check_permissions",
       [](const auto&, CommandCall& call) { resolve_command(call, "granted"); }},
      {"list_channels",
       [](const auto&, CommandCall& call) { resolve_command(call, nlohmann::json::array()); }},
      // No channel exists, so after the call none of that id does either.
      {"delete_channel",
       [](const auto&, CommandCall& call) {
         auto id = CommandArgs(call, "delete_channel").string("id");
         id ? resolve_command(call) : reject_command(call, id.error().message);
       }},
      {"create_channel",
       [](const auto&, CommandCall& call) { unavailable(call, "notification channels"); }},
      {"register_action_types",
       [](const auto&, CommandCall& call) { unavailable(call, "notification action types"); }},
      {"register_listener",
       [](const auto&, CommandCall& call) { unavailable(call, "notification listeners"); }},
  };
  return table;
}

}  // namespace

NotificationService::NotificationService() : center_(std::make_shared<NotificationCenter>()) {}
NotificationService::~NotificationService() = default;

// Must run before the first send, which reads these three fields; until then they are empty.
Result<void> NotificationService::initialise(const App& app, const nlohmann::json*) {
  const ProductInfo& product = app.definition().product;
  center_->app_name = product.name;
  // The icon installed with the desktop entry, which is named after the product.
  center_->app_icon = product.package_name;
  center_->desktop_entry = product.name;
  return {};
}

std::vector<std::string> NotificationService::page_scripts() const {
  return {std::string(service_scripts::notification_page_js)};
}

// False means the command is not in this service's table. True means it was taken, though its
// answer may still be waiting on the bus.
bool NotificationService::handle_command(const App&, std::string_view command, CommandCall& call) {
  const auto& table = commands();
  auto it = table.find(command);
  if (it == table.end()) return false;
  it->second(center_, call);
  return true;
}

}  // namespace shell
