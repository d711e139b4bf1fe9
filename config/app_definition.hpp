// The client's whole configuration, built once per process from constants.
#pragma once

#include "shell/core/app_definition.hpp"

namespace zentrope_desktop_lib::config {

// Builds the record around the built-in page files. Aborts when a constant does not parse (the
// version, a pattern of the access manifest): that is a build mistake, not a run-time condition.
shell::AppDefinition build_app_definition(shell::AssetTable start_page_assets);

}  // namespace zentrope_desktop_lib::config
