/*
 * Works out the next zoom factor from the current one and a direction; storing it is left to the
 * caller.
 */
#include "src/menu/zoom_state.hpp"

#include <algorithm>

namespace zentrope_desktop_lib::menu {

double zoom_step(double current, ZoomDirection direction) {
  switch (direction) {
    case ZoomDirection::In:
      return std::min(current + kZoomStep, kMaxZoom);
    case ZoomDirection::Out:
      // From 0.55 this gives 0.5, not 0.45.
      return std::max(current + -kZoomStep, kMinZoom);
    case ZoomDirection::Reset:
      break;
  }
  return kDefaultZoom;
}

}  // namespace zentrope_desktop_lib::menu
