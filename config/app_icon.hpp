// The default window icon, also copied as the tray icon. Drawn by scripts/make-icons.py.
#pragma once

#include <cstdint>

namespace zentrope_desktop_lib::config {

inline constexpr std::uint32_t kAppIconSide = 32;

// kAppIconSide x kAppIconSide pixels, rows top first, non-premultiplied RGBA, in read-only data.
extern const std::uint8_t kAppIconRgba[kAppIconSide * kAppIconSide * 4];

}  // namespace zentrope_desktop_lib::config
