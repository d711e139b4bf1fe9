// Walking a realised widget tree the way a user sees it.
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace testing_support {

// The direct children of a container, in the order they are shown.
inline std::vector<GtkWidget*> children_of(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* node = list; node != nullptr; node = node->next) {
    out.push_back(static_cast<GtkWidget*>(node->data));
  }
  g_list_free(list);
  return out;
}

}  // namespace testing_support
