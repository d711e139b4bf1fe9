// A value behind a mutex that remembers when a holder left by an exception. The value may then be
// half-changed, so every later lock ends the process with the owner's message instead of handing
// it out.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "shell/core/fatal.hpp"

namespace zentrope_desktop_lib::menu {

template <class T>
class PoisonableLock {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableLock& owner)
        : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {
      if (owner_.poisoned_) shell::fatal(owner_.poisoned_message_);
    }
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    T& operator*() const { return owner_.value_; }
    T* operator->() const { return &owner_.value_; }

   private:
    PoisonableLock& owner_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_;
  };

  PoisonableLock(T value, std::string_view poisoned_message)
      : value_(std::move(value)), poisoned_message_(poisoned_message) {}
  // Managed state takes its values by move, before anyone else can see them; the mutex itself
  // is not moved, a fresh one guards the moved value.
  PoisonableLock(PoisonableLock&& other) noexcept
      : value_(std::move(*Guard(other))), poisoned_message_(other.poisoned_message_) {}
  PoisonableLock& operator=(PoisonableLock&&) = delete;

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
  std::string_view poisoned_message_;
};

}  // namespace zentrope_desktop_lib::menu
