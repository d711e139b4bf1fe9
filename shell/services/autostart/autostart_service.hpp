// Start at log-in: a desktop entry in the user's autostart directory that runs the program with
// the configured arguments. The page switches it on and off and asks whether it is on.
#pragma once

#include <string>
#include <vector>

#include "shell/app.hpp"

namespace shell {

class AutostartService : public Plugin {
 public:
  explicit AutostartService(std::vector<std::string> args) : args_(std::move(args)) {}

  std::string_view name() const override { return "autostart"; }
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;

  Result<void> enable(const App& app) const;
  Result<void> disable(const App& app) const;
  Result<bool> is_enabled(const App& app) const;

 private:
  std::vector<std::string> args_;
};

}  // namespace shell
