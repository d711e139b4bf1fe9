// The permission sets of the 18 command groups the shell offers this client.
#pragma once

#include "shell/core/access/permission_catalogue.hpp"

namespace zentrope_desktop_lib::config {

shell::PermissionCatalogue build_permission_catalogue();

}  // namespace zentrope_desktop_lib::config
