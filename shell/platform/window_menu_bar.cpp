#include "shell/platform/window_menu_bar.hpp"

#include <memory>

namespace shell {

namespace {

GtkBox* content_box(const WindowCore& window) {
  if (!window.alive || window.webview == nullptr) return nullptr;
  GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(window.webview));
  return parent != nullptr && GTK_IS_BOX(parent) ? GTK_BOX(parent) : nullptr;
}

}  // namespace

Result<void> attach_menu_bar(const WindowCore& window, GtkWidget* bar) {
  GtkBox* box = content_box(window);
  if (box == nullptr) return make_error("window " + window.label + " is closed");
  if (GtkWidget* old = window_menu_bar(window)) gtk_container_remove(GTK_CONTAINER(box), old);
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(box, bar, 0);
  gtk_widget_show(bar);
  return {};
}

GtkWidget* window_menu_bar(const WindowCore& window) {
  GtkBox* box = content_box(window);
  if (box == nullptr) return nullptr;
  std::unique_ptr<GList, decltype(&g_list_free)> children(
      gtk_container_get_children(GTK_CONTAINER(box)), g_list_free);
  for (GList* node = children.get(); node != nullptr; node = node->next) {
    auto* child = static_cast<GtkWidget*>(node->data);
    if (GTK_IS_MENU_BAR(child)) return child;
  }
  return nullptr;
}

}  // namespace shell
