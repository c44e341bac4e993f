// Sets Windows' client-area animation setting, as the desktop's "Show animations" does, for
// the tests of a desktop that asks for less motion: `client_area_animation 0` or `1`.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s 0|1\n", argv[0]);
    return 2;
  }
  const BOOL on = std::atoi(argv[1]) != 0;
  if (!SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(on)),
                             SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
    std::fprintf(stderr, "%s: the system refused the setting (error %lu)\n", argv[0], GetLastError());
    return 1;
  }
  return 0;
}
