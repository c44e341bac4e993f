// The window read out on Windows: UI Automation (uia_tree.h). It is made where
// the system says a screen reader runs (SPI_GETSCREENREADER, which screen readers set).
#pragma once

#include <memory>

#include "forms/accessibility_bridge.h"

namespace accessibility {

bool ScreenReaderRuns();
std::unique_ptr<forms::AccessibilityBridge> MakeAccessibilityBridge();

}  // namespace accessibility
