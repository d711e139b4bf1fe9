// One instance per user session. The first launch owns "<identifier>.SingleInstance" on the
// session bus and serves org.SingleInstance.DBus.ExecuteCallback(as argv, s cwd) on a thread of
// its own, so a later launch is answered even while the main thread is busy. A later launch
// hands its whole command line and working directory to the owner, waits for the reply and
// exits with status 0 before any window exists. Without a usable session bus every launch runs
// on its own. Launches that arrive while this instance is still starting are kept and handed to
// the callback once the application is ready, so their links are not lost; only the last 32 are
// kept, so a program on the bus cannot grow the process by calling before the window exists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace shell {

using SecondInstanceCallback =
    std::function<void(const App& app, std::vector<std::string> argv, std::string cwd)>;

struct SingleInstanceNames {
  std::string bus_name;     // identifier + ".SingleInstance"
  std::string object_path;  // "/" + bus name, "." -> "/", "-" -> "_"
  static constexpr const char* kInterface = "org.SingleInstance.DBus";
  static constexpr const char* kMethod = "ExecuteCallback";
};

// Fails when the identifier does not give a valid well-known bus name.
Result<SingleInstanceNames> single_instance_names(const std::string& identifier);

class SingleInstanceService : public Plugin {
 public:
  explicit SingleInstanceService(SecondInstanceCallback callback);
  ~SingleInstanceService() override;

  std::string_view name() const override { return "single-instance"; }
  Result<void> initialise(const App& app, const nlohmann::json* settings) override;
  // A second launch hands over and exits before anything opens the display.
  bool needs_toolkit() const override { return false; }
  void ready(const App& app) override;
  void exiting(const App& app) override;

  // Whether this process owns the name (false when it runs alone without a bus).
  bool owns_name() const;

  struct Server;

 private:
  SecondInstanceCallback callback_;
  std::unique_ptr<Server> server_;
};

}  // namespace shell
