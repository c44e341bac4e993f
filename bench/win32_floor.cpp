// The floor of the Windows program's tick: a caption-less window of the program's size whose
// every 10 ms tick is one GDI BitBlt of the visible 433 x 270 rows from a memory DC into the
// window's DC (taken and given back each tick), on SetTimer with the system timer at 1 ms.
// No text, no record, no bands: what any program that scrolls a picture this way must do.
//
//   wine win32_floor.exe [SECONDS]   (runs until closed, or for SECONDS)
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWidth = 446, kHeight = 270, kFrame = 3;
constexpr int kCanvasWidth = 433, kCanvasHeight = 4000;
HDC canvas = nullptr;
int top = kHeight;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER: {
      HDC dc = GetDC(window);
      BitBlt(dc, kFrame, kFrame + top, kCanvasWidth, kHeight, canvas, 0, 0, SRCCOPY);
      ReleaseDC(window, dc);
      if (--top < -kHeight) top = kHeight;
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
  const int seconds = arguments != nullptr && *arguments != 0 ? _wtoi(arguments) : 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kCanvasWidth;
  info.bmiHeader.biHeight = -kCanvasHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  canvas = CreateCompatibleDC(nullptr);
  SelectObject(canvas, CreateDIBSection(canvas, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  auto* pixels = static_cast<DWORD*>(bits);
  for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i) pixels[i] = (i / kCanvasWidth) % 25 < 20 ? 0x283860 : 0xFFFF00;

  WNDCLASSW type{};
  type.lpfnWndProc = Proc;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = L"CreditsFloor";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, L"CreditsFloor", L"", WS_POPUP, 286, 246, kWidth + 2 * kFrame, kHeight + 2 * kFrame,
                                nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using Period = UINT WINAPI(UINT);
  auto* begin = reinterpret_cast<Period*>(reinterpret_cast<void (*)()>(GetProcAddress(winmm, "timeBeginPeriod")));
  if (begin != nullptr) begin(1);
  SetTimer(window, 1, 10, nullptr);
  const DWORD start = GetTickCount();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
    if (seconds > 0 && GetTickCount() - start > DWORD(seconds) * 1000) break;
  }
  return 0;
}
