/*
 * Tells Wine from Windows by a function that only Wine's ntdll.dll exports; elsewhere the answer
 * is false.
 */
#include "support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace testing_support
