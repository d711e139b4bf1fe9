// Message and file dialogs for pages: native dialogs modal to the window that asked, answered
// asynchronously (the main loop goes on while they are open). File choosers go through
// GtkFileChooserNative, so the desktop portal's chooser is used where one runs.
#pragma once

#include "shell/app.hpp"

namespace shell {

class DialogService : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }
  std::vector<std::string> page_scripts() const override;
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;
};

}  // namespace shell
