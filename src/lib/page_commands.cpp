// The program's own page commands. Only pages the application serves itself reach them: the
// access manifest lists none of them, so the bridge refuses them to the hosted pages.
#include <cmath>
#include <string_view>

#include "config/product.hpp"
#include "shell/core/command_args.hpp"
#include "src/lib/page_commands.hpp"

namespace zentrope_desktop_lib {

namespace {

constexpr std::string_view kAllowSleep = "allow_sleep";
constexpr std::string_view kPreventSleep = "prevent_sleep";
constexpr std::string_view kSetExportProgress = "set_export_progress";
constexpr std::string_view kClearExportProgress = "clear_export_progress";

}  // namespace

std::uint64_t export_progress_percent(double value) {
  // A NaN passes the clamp unchanged and becomes 0 below.
  double v = std::isnan(value) ? value : std::fmin(1.0, std::fmax(0.0, value));
  double percent = std::round(v * 100.0);
  return std::isnan(percent) ? 0 : static_cast<std::uint64_t>(percent);
}

bool handle_page_command(const shell::App& app, shell::CommandCall& call) {
  const std::string_view name = call.name;
  // The length picks the candidate; the bytes must then match exactly.
  std::string_view candidate;
  switch (name.size()) {
    case kAllowSleep.size():
      candidate = kAllowSleep;
      break;
    case kPreventSleep.size():
      candidate = kPreventSleep;
      break;
    case kSetExportProgress.size():
      candidate = kSetExportProgress;
      break;
    case kClearExportProgress.size():
      candidate = kClearExportProgress;
      break;
    default:
      return false;
  }
  if (name != candidate) return false;

  if (candidate == kAllowSleep || candidate == kPreventSleep) {
    // Nothing to do on this platform.
    shell::resolve_command(call);
  } else if (candidate == kSetExportProgress) {
    auto progress = shell::read_number_argument(call, kSetExportProgress, "progress");
    if (!progress) {
      shell::reject_command(call, progress.error().message);
      return true;
    }
    if (auto main = app.get_window(config::kMainWindowLabel)) {
      (void)main->set_progress(
          {shell::ProgressStatus::Normal, export_progress_percent(progress.value())});
    }
    shell::resolve_command(call);
  } else {
    if (auto main = app.get_window(config::kMainWindowLabel)) {
      (void)main->set_progress({shell::ProgressStatus::None, std::nullopt});
    }
    shell::resolve_command(call);
  }
  return true;
}

}  // namespace zentrope_desktop_lib
