// Desktop notifications for pages, sent over org.freedesktop.Notifications on the session bus.
// The service remembers what it sent and is still shown (the daemon's NotificationClosed signal
// keeps that in step), so pages can list and close their notifications.
#pragma once

#include <memory>

#include "shell/app.hpp"

namespace shell {

struct NotificationCenter;

class NotificationService : public Plugin {
 public:
  NotificationService();
  ~NotificationService() override;

  std::string_view name() const override { return "notification"; }
  Result<void> initialise(const App& app, const nlohmann::json* settings) override;
  std::vector<std::string> page_scripts() const override;
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;

 private:
  std::shared_ptr<NotificationCenter> center_;
};

}  // namespace shell
