// Global keyboard shortcuts: key chords that reach the application whichever window has the
// focus, grabbed on the X11 display (see x11_key_grabber.hpp). Every press and release of a
// registered chord goes to the service's one handler, on the service's own event thread, with
// the chord and its state; the handler must not wait for the main thread.
//
// Nothing connects to the display until the first chord is registered. Registration is carried
// out on the main thread, which asks the X server and waits for its answer; a chord that another
// application holds, or no X11 display at all, is an error. Every grab is let go when the
// application exits.
//
// The page-facing commands (register, unregister, is_registered, ...) are not offered: no page
// is granted them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/key_chord.hpp"

namespace shell {

class X11KeyGrabber;

enum class ShortcutState { Pressed, Released };

struct ShortcutEvent {
  std::uint32_t id = 0;  // the chord's id
  ShortcutState state = ShortcutState::Pressed;
};

using ShortcutHandler = std::function<void(const App&, const KeyChord&, const ShortcutEvent&)>;

class GlobalShortcutService : public Plugin {
 public:
  // `shortcuts` are registered while the application is built; a failure there fails the build.
  explicit GlobalShortcutService(ShortcutHandler handler, std::vector<KeyChord> shortcuts = {});
  ~GlobalShortcutService() override;

  std::string_view name() const override { return "global-shortcut"; }
  Result<void> initialise(const App& app, const nlohmann::json* settings) override;
  void exiting(const App& app) override;

  Result<void> register_shortcut(const KeyChord& chord);
  bool is_registered(const KeyChord& chord) const;

 private:
  Result<void> register_on_main(const KeyChord& chord);
  void on_key(const KeyChord& chord, ShortcutState state) const;

  ShortcutHandler handler_;
  std::vector<KeyChord> initial_;
  std::weak_ptr<AppCore> app_;
  std::unique_ptr<X11KeyGrabber> grabber_;  // main thread
  mutable std::mutex mutex_;
  std::vector<KeyChord> registered_;
};

}  // namespace shell
