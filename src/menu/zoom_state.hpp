// The main web view's zoom factor as the program last set it. The web view's own zoom is never
// read back, so this is the only record of it.
#pragma once

#include "src/menu/menu_action.hpp"
#include "src/menu/poisonable_lock.hpp"

namespace zentrope_desktop_lib::menu {

inline constexpr double kDefaultZoom = 1.0;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;
inline constexpr double kZoomStep = 0.1;

class ZoomState : public PoisonableLock<double> {
 public:
  explicit ZoomState(double factor = kDefaultZoom)
      : PoisonableLock<double>(factor, "zoom state poisoned") {}
};

// One zoom step from `current`. Steps of 0.1 are not rounded: the factor keeps the
// representation error of 0.1, and only the step's result is clamped to [0.5, 3.0].
double zoom_step(double current, ZoomDirection direction);

}  // namespace zentrope_desktop_lib::menu
