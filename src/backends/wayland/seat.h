// Whether the Wayland compositor a window would open on offers an input seat. SDL 2.26 starts
// its Wayland video on the assumption that one exists, and crashes without (SDL issue 8898):
// a kiosk's or a streaming compositor (weston's headless backend) has none. Asked first, the
// program can say so instead.
#pragma once

#include <optional>

namespace backends {

// Connects as SDL would (WAYLAND_DISPLAY, or wayland-0) and reads the compositor's globals:
// none where no compositor answers there.
std::optional<bool> WaylandCompositorHasSeat();

}  // namespace backends
