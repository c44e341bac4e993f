#include "access/uia/desktop_reader.h"

#include <windows.h>

#include "access/reading.h"
#include "access/uia/uia_tree.h"

namespace accessibility {

bool ScreenReaderRuns() {
  BOOL runs = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &runs, 0) && runs;
}

std::unique_ptr<platform::Reader> DesktopReader() {
  return std::make_unique<Reading>(
      "Credits", ScreenReaderRuns, [](const Content& content, Host& host, platform::Platform& platform) {
        auto tree = std::make_unique<UiaTree>(content, host);
        // The tree outlives the window: the reader is the program's, the window the run's.
        platform.HookNativeMessages([answering = tree.get()](platform::NativeMessage& message) {
          return answering->Answer(message);
        });
        return tree;
      });
}

}  // namespace accessibility
