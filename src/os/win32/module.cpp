#include "os/module.h"

#include <windows.h>

#include "os/win32/files.h"
#include "os/win32/wide.h"

namespace os {

Module::Module(const std::string& name) {
  const bool bare = name.find_first_of("/\\") == std::string::npos;
  // A bare name from System32 alone, so that no DLL planted in the current or the program's folder
  // is taken for the system's; a path, and what it needs, from its own folder and System32.
  const DWORD search =
      bare ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  handle_ = LoadLibraryExW(win32::Wide(name).c_str(), nullptr, search);
  if (handle_ == nullptr) why_ = name + ": " + win32::LastSystemReason();
}

void* Module::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  if (found == nullptr) why_ = std::string(name) + " is not in it";
  return found;
}

}  // namespace os
