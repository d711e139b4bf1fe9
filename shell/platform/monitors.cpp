/*
 * Describes the monitors of a GDK display as JSON. GDK reports geometry and work area in logical
 * pixels, and physical multiplies position and size by that monitor's own scale factor before
 * rect_json writes them out. The full list and the lookup by point both go through monitor_json,
 * so a monitor is described the same way by either.
 */
#include "shell/platform/monitors.hpp"

#include <algorithm>

namespace shell {

namespace {

// At least 1, so that multiplying by it cannot collapse a rectangle to nothing.
int scale_of(GdkMonitor* monitor) {
  return std::max(1, gdk_monitor_get_scale_factor(monitor));
}

// At scale 2, a monitor at x 1920 with width 1280 becomes x 3840 with width 2560.
GdkRectangle physical(GdkRectangle r, int scale) {
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

nlohmann::json rect_json(const GdkRectangle& r) {
  return {{"position", {{"x", r.x}, {"y", r.y}}},
          {"size", {{"width", r.width}, {"height", r.height}}}};
}

}  // namespace

nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  int scale = scale_of(monitor);
  GdkRectangle geometry, work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  nlohmann::json out = rect_json(physical(geometry, scale));
  // Under X11 the model is the RandR output or monitor name; text from the display server need
  // not be UTF-8, and a page can only be handed text that is.
  const char* model = gdk_monitor_get_model(monitor);
  out["name"] = model != nullptr && g_utf8_validate(model, -1, nullptr) ? nlohmann::json(model)
                                                                        : nlohmann::json(nullptr);
  out["workArea"] = rect_json(physical(work_area, scale));
  out["scaleFactor"] = static_cast<double>(scale);
  return out;
}

nlohmann::json all_monitors_json(GdkDisplay* display) {
  nlohmann::json out = nlohmann::json::array();
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    out.push_back(monitor_json(gdk_display_get_monitor(display, i)));
  }
  return out;
}

nlohmann::json monitor_at_physical_point(GdkDisplay* display, double x, double y) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkRectangle r = physical(geometry, scale_of(monitor));
    // The right and bottom edges are outside. With physical areas 0 to 1920 and 1920 to 3840 side
    // by side, x = 1920 matches only the second.
    if (x >= r.x && y >= r.y && x < static_cast<double>(r.x) + r.width &&
        y < static_cast<double>(r.y) + r.height) {
      return monitor_json(monitor);
    }
  }
  return nullptr;
}

}  // namespace shell
