// The display's monitors as pages see them: name, position and size, work area and scale factor,
// all in physical pixels (the toolkit's logical pixels times the monitor's scale factor).
#pragma once

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

namespace shell {

// {"name", "position": {"x", "y"}, "size": {"width", "height"},
//  "workArea": {"position", "size"}, "scaleFactor"}; null for no monitor.
nlohmann::json monitor_json(GdkMonitor* monitor);

nlohmann::json all_monitors_json(GdkDisplay* display);

// The monitor whose area holds the physical point, or null.
nlohmann::json monitor_at_physical_point(GdkDisplay* display, double x, double y);

}  // namespace shell
