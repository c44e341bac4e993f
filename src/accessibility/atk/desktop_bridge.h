// The window read out on a Linux desktop: through ATK and atk-bridge to AT-SPI, whose
// registry screen readers ask. ATK's libraries come in a module of their own (credits-atk.so,
// beside the program), loaded only when assistive technology is on.
#pragma once

#include <memory>

#include "forms/accessibility_bridge.h"

namespace accessibility {

// Whether assistive technology is on: GNOME_ACCESSIBILITY or ACCESSIBILITY_ENABLED set to 1,
// or else the session's accessibility bus saying so (org.a11y.Status.IsEnabled, which a screen
// reader sets). The bus is asked only where it runs already: it is never started for this.
bool AssistiveTechnologyOn();

// The reader for this desktop; it asks whether anyone listens only once the form is built,
// and the platform for the program's folder, where the module is, only once someone does.
std::unique_ptr<forms::AccessibilityBridge> MakeAccessibilityBridge();

}  // namespace accessibility
