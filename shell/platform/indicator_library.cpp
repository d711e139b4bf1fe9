/*
 * Finds the tray indicator functions at run time: the library names are opened in turn, and the
 * first library that has all five symbols is used. Failures are gathered as text, which
 * load_indicator_library returns as its error and indicator_api ends the process with. The filled
 * table sits in a function-local static, so the search runs once however often it is asked for.
 */
#include "shell/platform/indicator_library.hpp"

#include <dlfcn.h>

#include "shell/core/fatal.hpp"

namespace shell {

namespace {

template <class F>
bool look_up(void* handle, const char* symbol, F& out, std::string& error) {
  // Clears any older error, so that the dlerror after dlsym can only describe this lookup.
  dlerror();
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(symbol) + ": symbol not found";
    return false;
  }
  out = reinterpret_cast<F>(address);
  return true;
}

}  // namespace

const std::vector<std::string>& indicator_library_names() {
  static const std::vector<std::string> names{
      "libayatana-appindicator3.so.1",
      "libappindicator3.so.1",
      "libayatana-appindicator3.so",
      "libappindicator3.so",
  };
  return names;
}

Result<IndicatorApi> load_indicator_library(const std::vector<std::string>& names) {
  std::string errors;
  for (const std::string& name : names) {
    std::string error;
    // Kept loaded for the life of the process: its objects and D-Bus exports outlive any caller.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      error = why != nullptr ? why : name + ": cannot be loaded";
    } else {
      IndicatorApi api;
      // The chain stops at the first missing symbol, so error names that one. A library with four
      // of the five symbols is closed again and the next name is tried.
      if (look_up(handle, "app_indicator_new", api.create, error) &&
          look_up(handle, "app_indicator_set_status", api.set_status, error) &&
          look_up(handle, "app_indicator_set_menu", api.set_menu, error) &&
          look_up(handle, "app_indicator_set_icon_full", api.set_icon, error) &&
          look_up(handle, "app_indicator_set_title", api.set_title, error)) {
        return api;
      }
      dlclose(handle);
    }
    if (!errors.empty()) errors += '\n';
    errors += error;
  }
  return make_error(errors);
}

const IndicatorApi& indicator_api() {
  static const IndicatorApi api = [] {
    auto loaded = load_indicator_library(indicator_library_names());
    if (!loaded) {
      fatal("Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n" +
            loaded.error().message);
    }
    return loaded.value();
  }();
  return api;
}

}  // namespace shell
