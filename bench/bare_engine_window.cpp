// The bare engine for the start-up comparison: one GTK window with one web view, the client's size
// and placement, showing the client's start page from memory. Nothing of the client is linked.
//
//   bare_engine_window [--sandbox]
//
// --sandbox turns on the engine's web-process sandbox, which the client uses, to tell its cost
// apart from the client's own.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <string_view>

namespace bench {
extern const std::string_view start_page_html;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc > 1 && std::strcmp(argv[1], "--sandbox") == 0) {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare engine");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  const std::string html(bench::start_page_html);
  // The page's own address in the client, so its script sees the same origin and goes offline
  // the same way.
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html.c_str(), "app://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
