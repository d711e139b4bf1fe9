// A tray that a page made, as a resource of its window: the page's handle on a shell tray
// (platform/tray.hpp). The tray stays on the desktop while the resource is open and goes with it,
// so closing the handle, removing the tray by its id, a new document and a closed window all take
// it off the desktop and delete its icon file.
//
// The page names its trays with ids of its own, which mean something only among the trays of that
// window; the shell tray behind each has an id made from the resource id. So a page's id never
// meets the client's own trays (such as "main-tray") or another window's. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/core/resource_registry.hpp"
#include "shell/platform/tray.hpp"

namespace shell {

class TrayResource final : public Resource {
 public:
  TrayResource(const App& app, ResourceId rid, std::string id, Tray tray);
  TrayResource(const TrayResource&) = delete;
  TrayResource& operator=(const TrayResource&) = delete;
  ~TrayResource() override;

  std::string_view kind() const override { return "Tray"; }
  ResourceId rid() const { return rid_; }
  // The page's id.
  const std::string& id() const { return id_; }
  const Tray& tray() const { return tray_; }
  // {rid, id} as pages receive it.
  nlohmann::json describe() const { return {{"rid", rid_}, {"id", id_}}; }

  // The id of the shell tray behind the page's tray `rid`.
  static std::string shell_tray_id(ResourceId rid);

 private:
  std::weak_ptr<AppCore> app_;
  ResourceId rid_;
  std::string id_;
  Tray tray_;
};

}  // namespace shell
