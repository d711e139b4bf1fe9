#include "shell/services/global_shortcut/global_shortcut_service.hpp"

#include <algorithm>

#include "shell/platform/app_core.hpp"
#include "shell/services/global_shortcut/x11_key_grabber.hpp"
#include "shell/services/global_shortcut/x11_keys.hpp"

namespace shell {

GlobalShortcutService::GlobalShortcutService(ShortcutHandler handler,
                                             std::vector<KeyChord> shortcuts)
    : handler_(std::move(handler)), initial_(std::move(shortcuts)) {
  // The service is made before the toolkit opens its display, which is when Xlib must learn
  // that more than one thread will use it.
  X11KeyGrabber::prepare_threads();
}

GlobalShortcutService::~GlobalShortcutService() {
  grabber_.reset();
}

Result<void> GlobalShortcutService::initialise(const App& app, const nlohmann::json*) {
  app_ = app.core();
  for (const KeyChord& chord : initial_) {
    if (auto registered = register_shortcut(chord); !registered) return registered;
  }
  return {};
}

void GlobalShortcutService::exiting(const App&) {
  // Joins the event thread, so no handler runs once the application has gone.
  grabber_.reset();
  std::lock_guard lock(mutex_);
  registered_.clear();
}

Result<void> GlobalShortcutService::register_shortcut(const KeyChord& chord) {
  auto app = app_.lock();
  if (!app) return make_error("the global-shortcut service has not started");
  Result<void> result;
  run_on_main_and_wait(*app, [&] { result = register_on_main(chord); });
  return result;
}

Result<void> GlobalShortcutService::register_on_main(const KeyChord& chord) {
  if (is_registered(chord)) return make_error(describe_chord(chord) + " is already registered");
  if (!grabber_) {
    auto opened = X11KeyGrabber::open([this](const KeyChord& key, KeyState state) {
      on_key(key, state == KeyState::Pressed ? ShortcutState::Pressed : ShortcutState::Released);
    });
    if (!opened) return opened.error();
    grabber_ = std::move(opened).value();
  }
  if (auto grabbed = grabber_->grab(chord); !grabbed) return grabbed;
  std::lock_guard lock(mutex_);
  registered_.push_back(chord);
  return {};
}

bool GlobalShortcutService::is_registered(const KeyChord& chord) const {
  std::lock_guard lock(mutex_);
  return std::find(registered_.begin(), registered_.end(), chord) != registered_.end();
}

void GlobalShortcutService::on_key(const KeyChord& chord, ShortcutState state) const {
  auto app = app_.lock();
  if (!app || !handler_) return;
  handler_(App(app), chord, ShortcutEvent{chord.id(), state});
}

}  // namespace shell
