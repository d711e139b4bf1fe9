// Key grabs on the X display through a connection of their own, read on a thread of their own so
// that presses arrive while the main thread is busy.
//
// A grab covers the chord whatever the state of Num Lock and Caps Lock (the X server matches
// modifiers exactly, so each chord is grabbed four times). Auto-repeat is made detectable for
// this connection: a held chord gives one Pressed for each repeat the server reports and a single
// Released at the end, never release/press pairs.
//
// grab() and ungrab_all() are called from one thread at a time (the main thread); the listener
// runs on the event thread.
#pragma once

#include <functional>
#include <memory>

#include "shell/core/key_chord.hpp"
#include "shell/core/result.hpp"

namespace shell {

enum class KeyState { Pressed, Released };

class X11KeyGrabber {
 public:
  using Listener = std::function<void(const KeyChord&, KeyState)>;

  // Makes Xlib safe for use from several threads; call before anything else uses Xlib.
  static void prepare_threads();

  // Connects to the X display named by DISPLAY and starts the event thread. Fails when there is
  // no X display (a Wayland session without Xwayland).
  static Result<std::unique_ptr<X11KeyGrabber>> open(Listener listener);
  ~X11KeyGrabber();
  X11KeyGrabber(const X11KeyGrabber&) = delete;
  X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

  // Grabs the chord on the root window and waits for the X server's answer. Fails, holding
  // nothing, when another client holds any of the grabs.
  Result<void> grab(const KeyChord& chord);
  void ungrab_all();

  struct Impl;

 private:
  explicit X11KeyGrabber(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
