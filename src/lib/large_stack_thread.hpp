// Runs a function on a thread with a stack of a given size and hands its result back through the
// join. Creating the thread is not allowed to fail quietly: the process ends with the reason.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "shell/core/fatal.hpp"

namespace zentrope_desktop_lib {

template <class F>
auto spawn_large_stack_thread(F work, const char* name, std::size_t stack_size) {
  using R = decltype(work());
  struct Job {
    F work;
    const char* name;
    std::optional<R> result;
  } job{std::move(work), name, std::nullopt};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        pthread_setname_np(pthread_self(), j->name);
        j->result.emplace(j->work());
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    shell::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace zentrope_desktop_lib
