/*
 * Creates, changes and removes desktop tray icons through the indicator library. A TrayBuilder
 * gathers attributes, and build() hands them to TrayCore::create, which makes the icon file, the
 * indicator and the menu and then enters the core in the app's table. Tray handles share that
 * core, and their setters go through on_main, which runs the change on the main thread and refuses
 * it once the tray is released. A new title, menu or visibility is stored in the attributes first,
 * then an apply method passes it to the indicator. Removal takes a core out of the table before
 * releasing it.
 */
#include "shell/platform/tray.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "shell/platform/app_core.hpp"
#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/indicator_library.hpp"
#include "shell/platform/menu_gtk.hpp"
#include "shell/platform/tray_host_registration.hpp"
#include "shell/platform/tray_icon_file.hpp"

namespace shell {

// Keyed by tray id. The transparent std::less<> lets find_tray and remove_tray search with a
// string_view without building a string.
struct TrayTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<TrayCore>, std::less<>> trays;
};

// Shared by the table and every Tray handle, so it can outlive its release. The indicator is null
// from then on, which is why released must be checked before an apply method runs.
struct TrayCore {
  std::string id;
  // Weak because the app owns the table that owns this core; a strong pointer would close a cycle.
  std::weak_ptr<AppCore> app;
  TrayAttributes attributes;
  TrayIconListener icon_listener;
  // Atomic because on_main reads it on the calling thread before it goes over to the main one.
  std::atomic<bool> released{false};

  // Main thread only.
  GObjectPtr<GObject> indicator;
  GObjectPtr<GtkWidget> menu;
  std::optional<TrayIconFile> icon_file;
  // Goes before the indicator it looks at.
  std::optional<TrayHostRegistration> host_registration;

  // Writes the icon's file and returns the indicator's icon name for it (empty for no icon).
  Result<std::string> write_icon(const std::optional<TrayIconImage>& image);
  void apply_menu(const App& app);
  void apply_title();
  void apply_visible();
  void release();

  static Result<Tray> create(const std::shared_ptr<AppCore>& app, TrayBuilder builder);
};

namespace {

Error tray_gone(const std::string& id) {
  return make_error("tray " + id + " was removed");
}

TrayTable& table_of(AppCore& app) {
  // Trays are only made on the main thread, so the table is too.
  if (!app.trays) app.trays = std::make_shared<TrayTable>();
  return *app.trays;
}

// Carries out `op` on the main thread and hands back its result.
Result<void> on_main(const std::shared_ptr<TrayCore>& core,
                     const std::function<Result<void>(TrayCore&)>& op) {
  auto app = core->app.lock();
  // Spares a removed tray the trip to the main thread. The check is repeated there, since the tray
  // may be released while this call waits its turn.
  if (!app || core->released) return tray_gone(core->id);
  Result<void> result;
  run_on_main_and_wait(
      *app, [&] { result = core->released ? Result<void>(tray_gone(core->id)) : op(*core); });
  return result;
}

}  // namespace

// --- TrayCore ------------------------------------------------------------------------------------

Result<std::string> TrayCore::write_icon(const std::optional<TrayIconImage>& image) {
  if (!image) {
    icon_file.reset();
    return std::string();
  }
  // One TrayIconFile serves all later icons of the tray until the icon is cleared. An app
  // identifier "org.example.App" gives the prefix "org.example.App-tray", an empty one or an app
  // already gone "app-tray".
  if (!icon_file) {
    auto app_core = app.lock();
    std::string prefix = app_core ? app_core->definition.product.identifier : std::string();
    auto made = TrayIconFile::create((prefix.empty() ? std::string("app") : prefix) + "-tray");
    if (!made) return made.error();
    icon_file.emplace(std::move(made).value());
  }
  auto path = icon_file->write(image->width, image->height, image->rgba);
  if (!path) return path.error();
  return path.value().string();
}

// Setting either kind of menu clears the other, so a live menu function that returns null ends in
// the empty menu, not in an older model.
void TrayCore::apply_menu(const App& handle) {
  // The indicator needs a menu to show the icon at all, so no menu is an empty one.
  static const ContextMenu kEmpty;
  GObjectPtr<GtkWidget> shown;
  if (attributes.live_menu) shown = attributes.live_menu();
  if (!shown) {
    shown = realise_menu(handle, attributes.menu ? attributes.menu->entries : kEmpty.entries);
  }
  indicator_api().set_menu(indicator.get(), GTK_MENU(shown.get()));
  // The one shown before is destroyed rather than left to its last reference, which the
  // indicator's menu exporter may hold on to: a live menu keeps each of its widgets in step until
  // that widget is destroyed.
  GObjectPtr<GtkWidget> previous = std::exchange(menu, std::move(shown));
  if (previous) gtk_widget_destroy(previous.get());
}

void TrayCore::apply_title() {
  indicator_api().set_title(indicator.get(), attributes.title ? attributes.title->c_str() : "");
}

void TrayCore::apply_visible() {
  indicator_api().set_status(indicator.get(), attributes.visible ? IndicatorApi::kStatusActive
                                                                 : IndicatorApi::kStatusPassive);
}

// Runs its steps once; a second call returns at the exchange. The host registration goes first
// because its timer and pending call use a bare pointer to the indicator, and the icon file goes
// last, when the indicator that named it is gone.
void TrayCore::release() {
  if (released.exchange(true)) return;
  host_registration.reset();
  if (indicator) {
    indicator_api().set_status(indicator.get(), IndicatorApi::kStatusPassive);
    // The indicator withdraws its bus objects when it is disposed. The library keeps a reference
    // of its own to an indicator that missed the tray host (see tray_host_registration.hpp), so
    // it is disposed here rather than left to its last reference.
    g_object_run_dispose(indicator.get());
  }
  indicator.reset();
  if (menu) gtk_widget_destroy(menu.get());
  menu.reset();
  // A live menu's function holds its menu.
  attributes.live_menu = nullptr;
  icon_file.reset();
}

Result<Tray> TrayCore::create(const std::shared_ptr<AppCore>& app, TrayBuilder builder) {
  TrayTable& table = table_of(*app);
  {
    // The lock is not held while the tray is made. Entries are added only here, on the main
    // thread, so no other thread can take the id between this check and the emplace below.
    std::lock_guard lock(table.mutex);
    if (table.trays.count(builder.id_) != 0) {
      return make_error("a tray with the id " + builder.id_ + " already exists");
    }
  }
  const IndicatorApi& api = indicator_api();
  // Made before the indicator, which then shares it.
  tray_session_connection();

  auto core = std::make_shared<TrayCore>();
  core->id = builder.id_;
  core->app = app;
  core->attributes = std::move(builder.attributes_);
  core->icon_listener = std::move(builder.icon_listener_);

  // The icon's file must exist before the indicator is made: its path is the icon's name.
  auto icon_name = core->write_icon(core->attributes.icon);
  // The core is not in the table yet, so an early return simply drops it with whatever it holds.
  if (!icon_name) return icon_name.error();
  core->indicator = GObjectPtr<GObject>::adopt(api.create(
      core->id.c_str(), icon_name.value().c_str(), IndicatorApi::kCategoryApplicationStatus));
  if (!core->indicator) return make_error("the indicator for tray " + core->id + " was not made");
  if (core->icon_file) core->icon_file->forget_previous();

  App handle(app);
  core->apply_title();
  core->apply_menu(handle);
  core->apply_visible();
  // Needs the same id the indicator was created with, since the path is derived from it:
  // "main-tray" gives "/org/ayatana/NotificationItem/main_tray".
  core->host_registration.emplace(core->indicator.get(), indicator_item_path(core->id));
  {
    std::lock_guard lock(table.mutex);
    table.trays.emplace(core->id, core);
  }
  if (builder.menu_listener_) {
    // App-wide menu listeners stay for the life of the application; this one goes quiet when its
    // tray is released.
    handle.on_menu_event(
        [weak = std::weak_ptr<TrayCore>(core), listener = std::move(builder.menu_listener_)](
            const App& a, const MenuEvent& event) {
          // The weak pointer keeps this lasting listener from holding a removed tray. The released
          // flag is needed as well, because a Tray handle may still keep the core alive.
          auto tray = weak.lock();
          if (tray && !tray->released) listener(a, event);
        });
  }
  return Tray(core);
}

// Must be called on the main thread, as it releases widgets directly. The map is swapped out so
// that release() runs without the mutex: it destroys a live menu's function, and code run from
// there could look up a tray and lock the same mutex again.
void release_trays(AppCore& app) {
  if (!app.trays) return;
  std::map<std::string, std::shared_ptr<TrayCore>, std::less<>> trays;
  {
    std::lock_guard lock(app.trays->mutex);
    trays.swap(app.trays->trays);
  }
  for (auto& [id, tray] : trays) tray->release();
}

// --- TrayBuilder ---------------------------------------------------------------------------------

TrayIconImage TrayIconImage::copy_of(const IconImage& icon) {
  // Copies the bytes, so the result does not depend on the source icon staying alive.
  return TrayIconImage{icon.width, icon.height, {icon.rgba.begin(), icon.rgba.end()}};
}

TrayBuilder& TrayBuilder::icon(TrayIconImage image) {
  attributes_.icon = std::move(image);
  return *this;
}
TrayBuilder& TrayBuilder::tooltip(std::string text) {
  attributes_.tooltip = std::move(text);
  return *this;
}
TrayBuilder& TrayBuilder::title(std::string text) {
  attributes_.title = std::move(text);
  return *this;
}
// The last call wins: menu() followed by live_menu() leaves only the live one, and the other way
// round.
TrayBuilder& TrayBuilder::menu(ContextMenu menu) {
  attributes_.live_menu = nullptr;
  attributes_.menu = std::move(menu);
  return *this;
}
TrayBuilder& TrayBuilder::live_menu(LiveTrayMenu menu) {
  attributes_.menu.reset();
  attributes_.live_menu = std::move(menu);
  return *this;
}
TrayBuilder& TrayBuilder::show_menu_on_left_click(bool on) {
  attributes_.show_menu_on_left_click = on;
  return *this;
}
TrayBuilder& TrayBuilder::on_menu_event(TrayMenuListener listener) {
  menu_listener_ = std::move(listener);
  return *this;
}
TrayBuilder& TrayBuilder::on_icon_event(TrayIconListener listener) {
  icon_listener_ = std::move(listener);
  return *this;
}

// The builder is spent even on failure, because its contents are moved into create's parameter
// before the id is checked.
Result<Tray> TrayBuilder::build(const App& app) {
  Result<Tray> result = make_error("the tray was not made");
  run_on_main_and_wait(*app.core(),
                       [&] { result = TrayCore::create(app.core(), std::move(*this)); });
  return result;
}

// --- Tray ----------------------------------------------------------------------------------------

const std::string& Tray::id() const {
  return core_->id;
}
std::optional<App> Tray::app() const {
  if (auto app = core_->app.lock()) return App(app);
  return std::nullopt;
}
const TrayAttributes& Tray::attributes() const {
  return core_->attributes;
}

// If the new file cannot be written, the indicator and the stored icon stay as they were. The
// image is moved into the attributes last because write_icon still reads it, and the earlier file
// is given up only after the indicator has the new name.
Result<void> Tray::set_icon(std::optional<TrayIconImage> image) const {
  return on_main(core_, [&image](TrayCore& tray) -> Result<void> {
    auto icon_name = tray.write_icon(image);
    if (!icon_name) return icon_name.error();
    indicator_api().set_icon(tray.indicator.get(), icon_name.value().c_str(), "");
    if (tray.icon_file) tray.icon_file->forget_previous();
    tray.attributes.icon = std::move(image);
    return {};
  });
}

Result<void> Tray::set_menu(std::optional<ContextMenu> menu) const {
  return on_main(core_, [&menu](TrayCore& tray) -> Result<void> {
    // Realising a menu takes an App handle, and the operation is given only the core, so the app
    // is locked again here.
    auto app = tray.app.lock();
    if (!app) return tray_gone(tray.id);
    tray.attributes.live_menu = nullptr;
    tray.attributes.menu = std::move(menu);
    tray.apply_menu(App(app));
    return {};
  });
}

Result<void> Tray::set_live_menu(LiveTrayMenu menu) const {
  return on_main(core_, [&menu](TrayCore& tray) -> Result<void> {
    auto app = tray.app.lock();
    if (!app) return tray_gone(tray.id);
    tray.attributes.menu.reset();
    tray.attributes.live_menu = std::move(menu);
    tray.apply_menu(App(app));
    return {};
  });
}

// Goes through on_main although nothing is drawn: attributes are written on the main thread only,
// and a removed tray still answers with an error.
Result<void> Tray::set_tooltip(std::optional<std::string> text) const {
  return on_main(core_, [&text](TrayCore& tray) -> Result<void> {
    tray.attributes.tooltip = std::move(text);
    return {};
  });
}

Result<void> Tray::set_title(std::optional<std::string> text) const {
  return on_main(core_, [&text](TrayCore& tray) -> Result<void> {
    tray.attributes.title = std::move(text);
    tray.apply_title();
    return {};
  });
}

Result<void> Tray::set_visible(bool visible) const {
  return on_main(core_, [visible](TrayCore& tray) -> Result<void> {
    tray.attributes.visible = visible;
    tray.apply_visible();
    return {};
  });
}

Result<void> Tray::set_show_menu_on_left_click(bool on) const {
  return on_main(core_, [on](TrayCore& tray) -> Result<void> {
    tray.attributes.show_menu_on_left_click = on;
    return {};
  });
}

// Does not create the table when no tray was ever made. The handle shares the core, so it stays
// valid after the tray is removed; its setters then return an error.
std::optional<Tray> find_tray(const App& app, std::string_view id) {
  std::optional<Tray> found;
  run_on_main_and_wait(*app.core(), [&] {
    if (!app.core()->trays) return;
    TrayTable& table = *app.core()->trays;
    std::lock_guard lock(table.mutex);
    auto it = table.trays.find(id);
    if (it != table.trays.end()) found.emplace(it->second);
  });
  return found;
}

std::optional<Tray> remove_tray(const App& app, std::string_view id) {
  std::optional<Tray> removed;
  run_on_main_and_wait(*app.core(), [&] {
    if (!app.core()->trays) return;
    TrayTable& table = *app.core()->trays;
    {
      std::lock_guard lock(table.mutex);
      auto it = table.trays.find(id);
      if (it == table.trays.end()) return;
      // The handle is made before the erase, so the core survives leaving the table and can be
      // released and returned.
      removed.emplace(it->second);
      table.trays.erase(it);
    }
    // Outside the lock for the same reason as in release_trays. The id is free for a new tray from
    // the erase on.
    removed->core()->release();
  });
  return removed;
}

}  // namespace shell
