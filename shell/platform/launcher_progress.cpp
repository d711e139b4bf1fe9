#include "shell/platform/launcher_progress.hpp"

#include <dlfcn.h>
#include <glib-object.h>

#include <algorithm>
#include <map>

namespace shell {

namespace {

using GetDefaultInspector = GObject* (*)();
using GetEntryForDesktopId = GObject* (*)(const char*);

// libunity, looked up once for the life of the process; absent on most desktops, which is fine.
struct Unity {
  bool loaded = false;
  GObject* inspector = nullptr;  // owned by the library
  GetEntryForDesktopId entry_for = nullptr;
  std::map<std::string, ProgressState> wanted;  // last request per entry, applied when it can be
};

Unity& unity() {
  static Unity u = [] {
    Unity lib;
    for (const char* name : {"libunity.so.4", "libunity.so.6", "libunity.so.9"}) {
      void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) continue;
      auto get_inspector =
          reinterpret_cast<GetDefaultInspector>(dlsym(handle, "unity_inspector_get_default"));
      auto entry_for = reinterpret_cast<GetEntryForDesktopId>(
          dlsym(handle, "unity_launcher_entry_get_for_desktop_id"));
      if (get_inspector == nullptr || entry_for == nullptr) {
        dlclose(handle);
        continue;
      }
      lib.loaded = true;
      lib.inspector = get_inspector();
      lib.entry_for = entry_for;
      break;
    }
    return lib;
  }();
  return u;
}

bool launcher_running(const Unity& u) {
  gboolean running = FALSE;
  if (u.inspector != nullptr) g_object_get(u.inspector, "unity-running", &running, nullptr);
  return running != FALSE;
}

void apply(const Unity& u, const std::string& desktop_id, const ProgressState& state) {
  GObject* entry = u.entry_for(desktop_id.c_str());
  if (entry == nullptr) return;
  if (state.progress) {
    double fraction = static_cast<double>(std::min<std::uint64_t>(*state.progress, 100)) / 100.0;
    g_object_set(entry, "progress", fraction, nullptr);
  }
  g_object_set(entry, "progress-visible", state.status != ProgressStatus::None, nullptr);
}

// The inspector learns whether the launcher runs from the bus, asynchronously; requests made
// before it knows are kept and applied once it reports the launcher running.
void on_running_changed(GObject*, GParamSpec*, gpointer) {
  Unity& u = unity();
  if (!launcher_running(u)) return;
  for (auto& [id, state] : u.wanted) apply(u, id, state);
}

}  // namespace

void update_launcher_progress(const std::string& desktop_id, const ProgressState& state) {
  Unity& u = unity();
  if (!u.loaded) return;
  static bool watching = false;
  if (!watching && u.inspector != nullptr) {
    g_signal_connect(u.inspector, "notify::unity-running", G_CALLBACK(on_running_changed), nullptr);
    watching = true;
  }
  u.wanted[desktop_id] = state;
  if (launcher_running(u)) apply(u, desktop_id, state);
}

}  // namespace shell
