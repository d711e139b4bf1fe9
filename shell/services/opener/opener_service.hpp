// The system opener: hands URLs to the desktop's default handler and shows files in the file
// manager. Pages reach it as "plugin:opener|open_url" and "plugin:opener|reveal_item_in_dir", and
// its page script hands link clicks that would open a new window to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/access/url_scope.hpp"
#include "shell/core/result.hpp"

namespace shell {

class OpenerService : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  std::vector<std::string> page_scripts() const override;
  bool handle_command(const App& app, std::string_view command, CommandCall& call) override;

  // Opens `url` with the program `with` when given, else with the first of the desktop's opener
  // programs found on PATH. The program is started detached, with an argument vector. A URL that
  // is empty or begins with "-" is refused, so it can never be read as an option. For the
  // client's own use: a page's URL goes through `url_for_page` first and never names a program.
  Result<void> open_url(std::string_view url, std::optional<std::string> with = {}) const;

  // Shows the items in the file manager (org.freedesktop.FileManager1 on the session bus), else
  // opens each item's folder with the opener; answers `responder` once done.
  void reveal_items(std::vector<std::string> paths, Responder responder) const;
};

// The URL that a page may have opened, or why not: judged on the parsed URL against `scope`.
// Blanks and control characters anywhere are refused (the engine's parser would drop them, so the
// text judged would not be the text handed on); the scheme is handed on in lower case.
Result<std::string> url_for_page(std::string_view url, const UrlScope& scope);

// The opener's scope for a call: its group-wide entry and the entries its grants name.
Result<UrlScope> opener_scope_for(const AccessManifest& manifest,
                                  const std::vector<CommandGrant>& grants);

// Whether the process runs under the Windows Subsystem for Linux.
bool running_under_wsl();

// The opener programs to try, in order of preference.
std::vector<std::string_view> opener_programs(bool wsl);

}  // namespace shell
