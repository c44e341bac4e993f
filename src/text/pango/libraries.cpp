#include "text/pango/libraries.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "base/failure.h"

namespace text::pango_libraries {

namespace {

// The two that need the rest: each function is looked up among them and their dependencies.
constexpr const char* kLibraries[] = {"libpangocairo-1.0.so.0", "libpangoft2-1.0.so.0"};

[[noreturn]] void CannotLoad(const char* what) {
  const char* why = dlerror();
  throw base::Failure(std::string("cannot load the text libraries: ") + (why != nullptr ? why : what));
}

Functions Load() {
  void* handles[std::size(kLibraries)] = {};
  for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
    // Kept for the program's life; local, so that nothing else's symbols change.
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) CannotLoad(kLibraries[i]);
  }
  const auto find = [&](const char* name) {
    for (void* handle : handles) {
      if (void* found = dlsym(handle, name)) return found;
    }
    throw base::Failure(std::string("cannot load the text libraries: ") + name + " is in none of them");
  };
  Functions functions;
#define CREDITS_TEXT_FUNCTION_FIND(name) functions.name = reinterpret_cast<decltype(&::name)>(find(#name));
  CREDITS_TEXT_FUNCTIONS(CREDITS_TEXT_FUNCTION_FIND)
#undef CREDITS_TEXT_FUNCTION_FIND
  return functions;
}

}  // namespace

const Functions& Lib() {
  // A failure leaves the flag unset: the next call tries again and reports again.
  static std::once_flag loaded;
  static Functions functions;
  std::call_once(loaded, [] { functions = Load(); });
  return functions;
}

void ReadFontconfig() {
  // The same library that Pango's load then finds already loaded.
  static void* const fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (fontconfig == nullptr) CannotLoad("libfontconfig.so.1");
  const auto init = reinterpret_cast<decltype(&::FcInit)>(dlsym(fontconfig, "FcInit"));
  if (init == nullptr) CannotLoad("FcInit");
  init();
}

}  // namespace text::pango_libraries
