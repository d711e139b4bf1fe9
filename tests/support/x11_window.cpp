// Kept apart: the X11 headers define names (Window, None, Error) that clash with the shell's.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace testing_support {

unsigned long xid_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr ? gdk_x11_window_get_xid(gdk) : 0;
}

}  // namespace testing_support
