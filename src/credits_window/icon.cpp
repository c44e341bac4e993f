/*
 * Wraps the included XPM array in the span that WindowLayout gives the form.
 */
#include "credits_window/icon.h"

#include "credits.xpm"

namespace credits_window {
const std::span<const char* const> kIconXpm(credits_icon_xpm);
}
