#include <glib.h>

#include <functional>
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

}  // namespace shell
