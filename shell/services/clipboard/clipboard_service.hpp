// Clipboard text for pages, on the desktop's CLIPBOARD selection. Text the page writes stays
// available to other programs for as long as the client runs (and is handed to a clipboard
// manager at exit where one runs).
#pragma once

#include "shell/app.hpp"

namespace shell {

class ClipboardService : public Plugin {
 public:
  std::string_view name() const override { return "clipboard-manager"; }
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;
};

}  // namespace shell
