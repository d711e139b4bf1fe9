#include "shell/platform/tray_resource.hpp"

#include <utility>

namespace shell {

TrayResource::TrayResource(const App& app, ResourceId rid, std::string id, Tray tray)
    : app_(app.core()), rid_(rid), id_(std::move(id)), tray_(std::move(tray)) {}

TrayResource::~TrayResource() {
  // While the application is torn down its trays are gone already.
  if (auto core = app_.lock()) remove_tray(App(core), tray_.id());
}

std::string TrayResource::shell_tray_id(ResourceId rid) {
  return "page-tray-" + std::to_string(rid);
}

}  // namespace shell
