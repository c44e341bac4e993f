/*
 * Joins Reading to the Windows tree: it is told whether a screen reader runs, and opens a UiaTree
 * on the driver's window.
 */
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
  return std::make_unique<Reading>("Credits", ScreenReaderRuns,
                                   [](const Content& content, Host& host, void* window) -> std::unique_ptr<Tree> {
                                     // No window, no procedure to stand in front of: Reading then
                                     // has no tree and publishes nothing.
                                     if (window == nullptr) return nullptr;
                                     return std::make_unique<UiaTree>(content, host, static_cast<HWND>(window));
                                   });
}

}  // namespace accessibility
