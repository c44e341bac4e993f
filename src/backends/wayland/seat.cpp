/*
 * Asks over a short-lived connection of its own: the registry listener sets a flag on the stack,
 * which is read once the connection is closed.
 */
#include "backends/wayland/seat.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace backends {

std::optional<bool> WaylandCompositorHasSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener kListener = {
      [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, std::uint32_t) {},
  };
  wl_registry_add_listener(registry, &kListener, &seat);
  // The globals announced for the registry are dispatched before this returns; after a failure an
  // unset flag would prove nothing.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return seat;
}

}  // namespace backends
