#include "text/pango/libraries.h"

#include <mutex>
#include <optional>
#include <string>

#include "base/failure.h"
#include "os/module.h"

namespace text::pango_libraries {

namespace {

// The two that need the rest: each function is looked up among them and their dependencies.
constexpr const char* kLibraries[] = {"libpangocairo-1.0.so.0", "libpangoft2-1.0.so.0"};

[[noreturn]] void CannotLoad(const std::string& why) { throw base::Failure("cannot load the text libraries: " + why); }

Functions Load() {
  // Kept for the program's life.
  static std::optional<os::Module> modules[std::size(kLibraries)];
  for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
    modules[i].emplace(kLibraries[i]);
    if (!*modules[i]) CannotLoad(modules[i]->Why());
  }
  const auto find = [&](const char* name) {
    for (auto& module : modules) {
      if (void* found = module->Find<void*>(name)) return found;
    }
    CannotLoad(std::string(name) + " is in none of them");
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
  static os::Module fontconfig("libfontconfig.so.1");
  const auto init = fontconfig.Find<decltype(&::FcInit)>("FcInit");
  if (init == nullptr) CannotLoad(fontconfig.Why());
  init();
}

}  // namespace text::pango_libraries
