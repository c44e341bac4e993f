#include "accessibility/uia/desktop_bridge.h"

#include <windows.h>

#include "accessibility/tree_bridge.h"
#include "accessibility/uia/uia_tree.h"

namespace accessibility {

bool ScreenReaderRuns() {
  BOOL runs = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &runs, 0) && runs;
}

std::unique_ptr<forms::AccessibilityBridge> MakeAccessibilityBridge() {
  return std::make_unique<TreeBridge>(
      "Credits", ScreenReaderRuns, [](const Snapshot& first, Host& host, forms::Platform& platform) {
        auto tree = std::make_unique<UiaTree>(first, host);
        // The tree outlives the window: the reader is the program's, the window the run's.
        platform.HookNativeMessages(
            [answering = tree.get()](forms::NativeMessage& message) { return answering->Answer(message); });
        return tree;
      });
}

}  // namespace accessibility
