// The system opener: hands URLs to the desktop's default handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/result.hpp"

namespace shell {

class OpenerService : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }

  // Opens `url` with the program `with` when given, else with the first of the desktop's opener
  // programs found on PATH. The program is started detached, with an argument vector. A URL that
  // is empty or begins with "-" is refused, so it can never be read as an option.
  Result<void> open_url(std::string_view url, std::optional<std::string> with = {}) const;
};

// Whether the process runs under the Windows Subsystem for Linux.
bool running_under_wsl();

// The opener programs to try, in order of preference.
std::vector<std::string_view> opener_programs(bool wsl);

}  // namespace shell
