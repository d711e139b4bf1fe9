/*
 * Registers the build-time Brotli stream under its page path, in a table built anew per call.
 */
#include "app-shell/start_page_assets.hpp"

#include "app-shell/compressed_pages.hpp"

namespace zentrope_desktop_lib::app_shell {

shell::AssetTable start_page_assets() {
  shell::AssetTable table;
  table.add("/index.html", index_html_brotli());
  return table;
}

}  // namespace zentrope_desktop_lib::app_shell
