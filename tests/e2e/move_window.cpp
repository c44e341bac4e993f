// Moves the window titled "Credits" to X, Y (screen pixels), as a user does with the system's
// own means (Win+arrows, a window tool): the way a test moves it under Wine, whose X11 driver
// does not learn of a move made from outside Windows.
// usage: move_window.exe X Y
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const HWND window = FindWindowW(nullptr, L"Credits");
  if (window == nullptr) return 1;
  const BOOL moved = SetWindowPos(window, nullptr, std::atoi(argv[1]), std::atoi(argv[2]), 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return moved ? 0 : 1;
}
