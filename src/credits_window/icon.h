// The program's icon, 32 x 32 in 16 colours; the same XPM file is installed for the desktop.
#pragma once

#include <span>

namespace credits_window {
extern const std::span<const char* const> kIconXpm;
}
