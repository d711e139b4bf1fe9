/*
 * Checks the event name first and returns that error without emitting, otherwise returns the
 * emit's own result.
 */
#include "src/menu/record_toggle.hpp"

#include "shell/core/events.hpp"

namespace zentrope_desktop_lib::menu {

shell::Result<void> emit_record_toggle(const shell::App& app) {
  if (auto valid = shell::validate_event_name(kRecordToggleEvent); !valid) return valid;
  return app.emit(kRecordToggleEvent, nullptr);
}

}  // namespace zentrope_desktop_lib::menu
