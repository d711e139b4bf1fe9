/*
 * Reads one notification's options from an untrusted page into a request, stopping at the first
 * member that is wrong. An error about the options as a whole names the outer key, while errors
 * inside name the member itself. An unusable icon name is the one bad value dropped without an
 * error.
 */
#include "shell/core/notification_request.hpp"

#include <algorithm>
#include <limits>

namespace shell {

bool is_theme_icon_name(std::string_view icon) {
  if (icon.empty() || icon.size() > 255) return false;
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  };
  // A "/" or ":" already fails the character set, which rules out paths and URLs; the
  // first-character tests also refuse ".hidden" and "-x". `front()` is valid because empty names
  // returned above.
  return std::all_of(icon.begin(), icon.end(), allowed) && icon.front() != '.' &&
         icon.front() != '-';
}

Result<NotificationRequest> read_notification_options(const nlohmann::json& options,
                                                      const CommandArgs& args,
                                                      std::string_view key) {
  if (!options.is_object()) return args.invalid(key, options, "a map");
  CommandCall nested;
  nested.payload = options;
  // `fields` points into `nested`, which must stay alive until the last read.
  CommandArgs fields(nested, args.command());
  NotificationRequest request;

  auto title = fields.string("title");
  if (!title) return title.error();
  request.title = std::move(title).value();
  // The limit counts bytes, not characters: 4096 pass, 4097 do not, and a UTF-8 "é" uses two.
  if (request.title.size() > kMaxNotificationTitleBytes) {
    return fields.invalid_value(
        "title", "longer than " + std::to_string(kMaxNotificationTitleBytes) + " bytes");
  }
  auto body = fields.optional_string("body");
  if (!body) return body.error();
  request.body = body.value().value_or("");
  if (request.body.size() > kMaxNotificationBodyBytes) {
    return fields.invalid_value(
        "body", "longer than " + std::to_string(kMaxNotificationBodyBytes) + " bytes");
  }
  // An icon the daemon could not find in the theme (a path, a page address) is left out, as a
  // browser leaves out an icon it cannot load; the application's icon is shown instead.
  auto icon = fields.optional_string("icon");
  if (!icon) return icon.error();
  if (icon.value() && is_theme_icon_name(*icon.value())) request.icon = *icon.value();

  auto id = fields.optional_integer("id");
  if (!id) return id.error();
  if (id.value()) {
    // Tested while still 64 bits wide, since the cast would turn 2147483648 into -2147483648 and
    // give the page another id.
    if (*id.value() < std::numeric_limits<std::int32_t>::min() ||
        *id.value() > std::numeric_limits<std::int32_t>::max()) {
      return fields.invalid_value("id", "out of the range of a 32-bit integer");
    }
    request.id = static_cast<std::int32_t>(*id.value());
  }
  auto silent = fields.optional_boolean("silent");
  if (!silent) return silent.error();
  request.silent = silent.value().value_or(false);

  // An explicit null counts as no schedule and is accepted.
  if (!fields.optional_value("schedule").is_null()) {
    return fields.invalid_value("schedule",
                                "scheduled notifications are not available on this platform");
  }
  return request;
}

}  // namespace shell
