// Values kept for the application's life and looked up by their type. A lookup of a type that was
// never managed is a programming error and ends the process with a message naming the type.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "shell/core/fatal.hpp"

namespace shell {

// The type's name as written in the source ("ns::Type"), for messages.
template <class T>
std::string managed_type_name() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : typeid(T).name();
  std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): allocated by the demangler
  return name;
}

class ManagedState {
 public:
  template <class T>
  void put(T value) {
    put_erased(typeid(T), managed_type_name<T>(), std::make_shared<T>(std::move(value)));
  }
  // For values that cannot move (they hold a lock, for example): built in place.
  template <class T, class... Args>
  void emplace(Args&&... args) {
    put_erased(typeid(T), managed_type_name<T>(), std::make_shared<T>(std::forward<Args>(args)...));
  }
  void put_erased(std::type_index type, const std::string& name, std::shared_ptr<void> value) {
    std::lock_guard lock(mutex_);
    if (!values_.emplace(type, std::move(value)).second) {
      fatal("state() already holds a value for " + name);
    }
  }
  void* find(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(type);
    return it == values_.end() ? nullptr : it->second.get();
  }
  void* get(std::type_index type, const std::string& name) const {
    void* value = find(type);
    if (value == nullptr) fatal("state() called before manage() for " + name);
    return value;
  }
  // Moves every value of `other` in; used when the builder's values join the application.
  void absorb(ManagedState& other) {
    std::scoped_lock lock(mutex_, other.mutex_);
    for (auto& [type, value] : other.values_) values_.emplace(type, std::move(value));
    other.values_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace shell
