// The indicator library that shows tray icons in the desktop's status area (StatusNotifierItem
// over the session bus), loaded at run time so that the program starts on systems without it.
// Ayatana's library is preferred; the older Canonical one has the same interface.
#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/core/result.hpp"

namespace shell {

// The library's functions the tray uses. The indicator object is a GObject; its category and
// status are plain enumerations of the library's.
struct IndicatorApi {
  static constexpr int kCategoryApplicationStatus = 0;
  static constexpr int kStatusPassive = 0;
  static constexpr int kStatusActive = 1;

  GObject* (*create)(const char* id, const char* icon_name, int category) = nullptr;
  void (*set_status)(GObject* indicator, int status) = nullptr;
  void (*set_menu)(GObject* indicator, GtkMenu* menu) = nullptr;
  void (*set_icon)(GObject* indicator, const char* icon_name, const char* description) = nullptr;
  void (*set_title)(GObject* indicator, const char* title) = nullptr;
};

// The names tried, in order of preference.
const std::vector<std::string>& indicator_library_names();

// Tries each name in order; the error lists every name's load error, one per line, in that order.
Result<IndicatorApi> load_indicator_library(const std::vector<std::string>& names);

// The library, loaded once for the life of the process. The process ends with "Failed to load
// ayatana-appindicator3 or appindicator3 dynamic library" and the load errors when none loads.
const IndicatorApi& indicator_api();

}  // namespace shell
