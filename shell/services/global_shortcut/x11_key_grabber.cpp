#include "shell/services/global_shortcut/x11_key_grabber.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/services/global_shortcut/x11_keys.hpp"

namespace shell {

namespace {

// X errors arrive through one process-wide handler. Errors on our own connections are recorded
// for the request that caused them; every other connection's errors (the toolkit's) go on to the
// handler that was there before.
struct ErrorTrap {
  std::mutex mutex;
  std::map<Display*, int> first_error;  // per connection: the first error code since arming
  XErrorHandler previous = nullptr;
};

ErrorTrap& error_trap() {
  static ErrorTrap trap;
  return trap;
}

int on_x_error(Display* display, XErrorEvent* event) {
  ErrorTrap& trap = error_trap();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(trap.mutex);
    auto it = trap.first_error.find(display);
    if (it != trap.first_error.end()) {
      if (it->second == Success) it->second = event->error_code;
      return 0;
    }
    previous = trap.previous;
  }
  return previous != nullptr ? previous(display, event) : 0;
}

void install_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    ErrorTrap& trap = error_trap();
    std::lock_guard lock(trap.mutex);
    trap.previous = XSetErrorHandler(on_x_error);
  });
}

// Sends every request made so far and returns the first error the server answered since the
// connection was last synced.
int sync_and_take_error(Display* display) {
  XSync(display, False);
  ErrorTrap& trap = error_trap();
  std::lock_guard lock(trap.mutex);
  int code = trap.first_error[display];
  trap.first_error[display] = Success;
  return code;
}

unsigned num_lock_mask(Display* display) {
  unsigned mask = 0;
  KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return Mod2Mask;
  for (int modifier = 0; modifier < 8 && num_lock != 0; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) mask = 1U << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask != 0 ? mask : Mod2Mask;
}

}  // namespace

struct X11KeyGrabber::Impl {
  struct Grab {
    KeyChord chord;
    KeyCode keycode = 0;
    unsigned modifiers = 0;
  };

  Display* display = nullptr;
  ::Window root = 0;
  unsigned lock_masks[4] = {};  // none, Caps Lock, Num Lock, both
  int wake_read = -1, wake_write = -1;
  Listener listener;
  std::atomic<bool> stopping{false};
  std::thread thread;

  std::mutex grabs_mutex;
  std::vector<Grab> grabs;
  std::map<KeyCode, KeyChord> held;  // event thread only: chords pressed and not yet released

  ~Impl() {
    stop();
    if (display != nullptr) {
      {
        ErrorTrap& trap = error_trap();
        std::lock_guard lock(trap.mutex);
        trap.first_error.erase(display);
      }
      XCloseDisplay(display);
    }
    if (wake_read >= 0) ::close(wake_read);
    if (wake_write >= 0) ::close(wake_write);
  }

  // Makes the event thread look at the connection's queue: a reply read by another thread can
  // bring events into it without the socket becoming readable again.
  void wake() const {
    char byte = 1;
    while (::write(wake_write, &byte, 1) < 0 && errno == EINTR) {
    }
  }

  void stop() {
    if (!thread.joinable()) return;
    stopping = true;
    wake();
    thread.join();
  }

  void ungrab(const Grab& grab) {
    for (unsigned locks : lock_masks) {
      XUngrabKey(display, grab.keycode, grab.modifiers | locks, root);
    }
  }

  unsigned ignored_masks() const { return lock_masks[3]; }

  void handle(const XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease) return;
    const XKeyEvent& key = event.xkey;
    auto keycode = static_cast<KeyCode>(key.keycode);
    if (event.type == KeyRelease) {
      // Matched by key alone: the modifiers may already be up when the key is released.
      auto it = held.find(keycode);
      if (it == held.end()) return;
      KeyChord chord = it->second;
      held.erase(it);
      listener(chord, KeyState::Released);
      return;
    }
    unsigned modifiers = key.state & 0xff & ~ignored_masks();
    std::optional<KeyChord> chord;
    {
      std::lock_guard lock(grabs_mutex);
      for (const Grab& grab : grabs) {
        if (grab.keycode == keycode && grab.modifiers == modifiers) chord = grab.chord;
      }
    }
    if (!chord) return;
    held[keycode] = *chord;
    listener(*chord, KeyState::Pressed);
  }

  void run() {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_read, POLLIN, 0}};
    while (!stopping) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
      }
      if (stopping) break;
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) break;  // the server went away
      if ((fds[1].revents & POLLIN) != 0) {
        char drained[64];
        while (::read(wake_read, drained, sizeof drained) > 0) {
        }
      }
    }
  }
};

X11KeyGrabber::X11KeyGrabber(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11KeyGrabber::~X11KeyGrabber() {
  if (impl_) ungrab_all();
}

void X11KeyGrabber::prepare_threads() {
  // Idempotent; libX11 1.8 and later also do it themselves when they are loaded.
  XInitThreads();
}

Result<std::unique_ptr<X11KeyGrabber>> X11KeyGrabber::open(Listener listener) {
  prepare_threads();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    return make_error("there is no X11 display to grab keys on (DISPLAY is not set)");
  }
  install_error_handler();
  auto impl = std::make_unique<Impl>();
  impl->listener = std::move(listener);
  impl->display = XOpenDisplay(name);
  if (impl->display == nullptr) {
    return make_error(std::string("cannot open the X11 display ") + name + " to grab keys on");
  }
  {
    ErrorTrap& trap = error_trap();
    std::lock_guard lock(trap.mutex);
    trap.first_error[impl->display] = Success;
  }
  impl->root = DefaultRootWindow(impl->display);
  unsigned num_lock = num_lock_mask(impl->display);
  impl->lock_masks[0] = 0;
  impl->lock_masks[1] = LockMask;
  impl->lock_masks[2] = num_lock;
  impl->lock_masks[3] = LockMask | num_lock;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(impl->display, True, &supported);
  (void)sync_and_take_error(impl->display);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return make_error("cannot make the key grab thread's wake-up pipe");
  }
  impl->wake_read = pipe_fds[0];
  impl->wake_write = pipe_fds[1];
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<X11KeyGrabber>(new X11KeyGrabber(std::move(impl)));
}

Result<void> X11KeyGrabber::grab(const KeyChord& chord) {
  auto x = x11_chord(chord);
  if (!x) return x.error();
  Impl& impl = *impl_;
  Impl::Grab grab;
  grab.chord = chord;
  grab.modifiers = x.value().modifiers;
  grab.keycode = XKeysymToKeycode(impl.display, x.value().keysym);
  if (grab.keycode == 0) {
    return make_error("the X11 keyboard has no key for " + describe_chord(chord));
  }
  (void)sync_and_take_error(impl.display);
  for (unsigned locks : impl.lock_masks) {
    XGrabKey(impl.display, grab.keycode, grab.modifiers | locks, impl.root, False, GrabModeAsync,
             GrabModeAsync);
  }
  int error = sync_and_take_error(impl.display);
  impl.wake();
  if (error != Success) {
    // Hold none of the four rather than some.
    impl.ungrab(grab);
    (void)sync_and_take_error(impl.display);
    if (error == BadAccess) {
      return make_error(describe_chord(chord) + " is already taken by another application");
    }
    return make_error("the X server refused to grab " + describe_chord(chord) + " (error " +
                      std::to_string(error) + ")");
  }
  std::lock_guard lock(impl.grabs_mutex);
  impl.grabs.push_back(grab);
  return {};
}

void X11KeyGrabber::ungrab_all() {
  Impl& impl = *impl_;
  std::vector<Impl::Grab> grabs;
  {
    std::lock_guard lock(impl.grabs_mutex);
    grabs.swap(impl.grabs);
  }
  for (const Impl::Grab& grab : grabs) impl.ungrab(grab);
  (void)sync_and_take_error(impl.display);
  impl.wake();
}

}  // namespace shell
