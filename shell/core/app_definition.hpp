// The application definition the shell is built from: product data, the main window, the page API
// scripts, per-service settings, the default icon, packaging data, the access manifest and the
// built-in page files. The client fills it once at start-up; the shell only reads it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/access/access_manifest.hpp"
#include "shell/core/assets.hpp"
#include "shell/core/semver.hpp"

namespace shell {

struct ProductInfo {
  std::string name;
  std::string version_text;
  SemVer version;
  std::string identifier;
  std::string description;
  std::string package_name;
  std::string maker;
};

enum class Theme { System, Light, Dark };

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// One window of the definition. Fields not set by the program keep these defaults.
struct WindowSpec {
  std::string label = "main";
  std::string url = "index.html";  // a path on the shell's local origin, or an absolute URL
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool centred = false;
  std::optional<Theme> theme;
  std::optional<Rgba> background;
  std::string additional_browser_args;  // for engines that take switches; WebKitGTK takes none

  bool create = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, visible = true, focus = true, focusable = true;
  bool drag_drop = true, javascript = true;
  bool fullscreen = false, maximized = false, transparent = false, always_on_top = false;
  bool always_on_bottom = false, visible_on_all_workspaces = false, skip_taskbar = false;
  bool incognito = false, zoom_hotkeys = false, devtools = false;
};
using MainWindowSpec = WindowSpec;

struct SecuritySettings {
  std::optional<std::string> content_security_policy;  // none: no policy is added to pages
  bool page_api = true;                                // put the page API scripts into pages
  std::vector<std::string> capabilities;
};

// Settings per service, by registration name.
using PluginSettings = std::map<std::string, nlohmann::json, std::less<>>;

// An image as non-premultiplied RGBA rows; the pixels live in read-only data.
struct IconImage {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

struct PackagingSettings {
  std::vector<std::string> icons;
  std::string frontend_dist;
  std::string minimum_macos_version = "10.13";
  std::string minimum_ios_version = "14.0";
};

struct AppDefinition {
  ProductInfo product;
  std::vector<WindowSpec> windows;
  SecuritySettings security;
  std::vector<std::string_view> page_api_scripts;
  PluginSettings plugins;
  std::optional<IconImage> default_window_icon;
  PackagingSettings packaging;
  AccessManifest access;
  AssetTable assets;
  // The folder of read-only files the program ships for its pages (images a page opens by path),
  // taken from the executable's folder unless absolute. Empty: pages open no files.
  std::string resource_dir;
};

}  // namespace shell
