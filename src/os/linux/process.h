// What the program asks of its own process on Linux: where its file is, and what its
// standard streams and environment offer.
#pragma once

#include <filesystem>

namespace os {

// The folder that holds the program file. Throws Failure when the system cannot say.
std::filesystem::path ProgramFolder();
// Whether standard error is a terminal a person watches (for progress that redraws itself).
bool StandardErrorIsTerminal();
// Whether the program has a standard output to write to (`>&-` leaves it none).
bool StandardOutputIsOpen();
// Whether the environment names a display to open a window on (DISPLAY, WAYLAND_DISPLAY or
// SDL_VIDEODRIVER); without one, no window can show.
bool DisplayNamed();

}  // namespace os
