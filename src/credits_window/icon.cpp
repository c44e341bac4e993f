#include "credits_window/icon.h"

#include "credits.xpm"

namespace credits_window {
const char* const* const kIconXpm = credits_icon_xpm;
}
