#include <glib.h>

#include <functional>
#include <future>
#include <memory>

#include "shell/platform/app_core.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

// Sources of equal priority are dispatched in the order they were attached, so posted work runs
// in the order posted.
void post_to_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_posted, boxed, free_posted);
  g_source_attach(source.get(), g_main_context_default());
}

void run_on_main_and_wait(const AppCore& app, const std::function<void()>& work) {
  if (app.on_main_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  post_to_main([&work, &done] {
    work();
    done.set_value();
  });
  finished.wait();
}

}  // namespace shell
