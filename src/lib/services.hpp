// The shell services the client runs on, registered in a fixed order.
#pragma once

#include "shell/app.hpp"
#include "shell/core/command.hpp"

namespace zentrope_desktop_lib {

void register_services(shell::AppBuilder& builder);

}  // namespace zentrope_desktop_lib
