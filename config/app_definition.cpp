/*
 * Assembles the application's settings record from constants and the caller's page assets. The
 * version text and the access manifest can fail, so both are checked before their values are moved
 * into the record, and a failure goes to shell::fatal with its message.
 */
#include "config/app_definition.hpp"

#include "config/access_manifest.hpp"
#include "config/app_icon.hpp"
#include "config/product.hpp"
#include "shell/core/fatal.hpp"
#include "shell/page/page_api.hpp"

namespace zentrope_desktop_lib::config {

namespace {

shell::MainWindowSpec main_window_spec() {
  shell::MainWindowSpec spec;
  spec.label = kMainWindowLabel;
  spec.url = "index.html";
  spec.title = kProductName;
  spec.width = 1440;
  spec.height = 900;
  spec.min_width = 1024;
  spec.min_height = 640;
  spec.centred = true;
  spec.theme = shell::Theme::Dark;
  spec.background = shell::Rgba{10, 10, 10, 255};
  // The adjacent literals join into one string; the space that ends the first keeps its last flag
  // apart from the next.
  spec.additional_browser_args =
      "--force_high_performance_gpu --ignore-gpu-blocklist --enable-gpu-rasterization "
      "--enable-zero-copy --enable-features=CanvasOopRasterization";
  return spec;
}

}  // namespace

shell::AppDefinition build_app_definition(shell::AssetTable start_page_assets) {
  shell::AppDefinition def;

  def.product.name = kProductName;
  def.product.version_text = kVersionText;
  def.product.identifier = kIdentifier;

  def.windows.push_back(main_window_spec());
  def.security.page_api = true;
  def.security.capabilities = {kMainWindowLabel};

  def.packaging.frontend_dist = "../app-shell";
  def.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};

  // Yields {"desktop": {"schemes": [scheme]}}; json::array keeps the single scheme inside a list.
  def.plugins.emplace(
      "deep-link",
      nlohmann::json{{"desktop", {{"schemes", nlohmann::json::array({kDeepLinkScheme})}}}});

  // The values are taken further down without another check, so this relies on shell::fatal not
  // returning.
  auto version = shell::parse_semver(kVersionText);
  if (!version) shell::fatal("invalid product version: " + version.error().message);

  auto access = build_access_manifest();
  if (!access) shell::fatal("invalid access manifest: " + access.error().message);

  def.product.version = std::move(version).value();
  def.product.maker = kMaker;
  def.product.description = kDescription;
  def.product.package_name = kPackageName;
  // Both sides must equal kAppIconSide: 32 x 32 pixels of 4 bytes make the array's 4096 bytes.
  def.default_window_icon = shell::IconImage{32, 32, kAppIconRgba};
  def.access = std::move(access).value();
  def.assets = std::move(start_page_assets);
  def.page_api_scripts = shell::page::page_api_scripts();
  // Installed beside the binary's folder (packaging/CMakeLists.txt puts the icons there).
  def.resource_dir = std::string("../share/") + kPackageName;
  return def;
}

}  // namespace zentrope_desktop_lib::config
