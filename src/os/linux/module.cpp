/*
 * Loads a shared library with dlopen and finds its symbols with dlsym, keeping the loader's reason
 * when either fails.
 */
#include "os/module.h"

#include <dlfcn.h>

namespace os {

namespace {

std::string LastError(const std::string& otherwise) {
  const char* why = dlerror();
  return why != nullptr ? why : otherwise;
}

}  // namespace

Module::Module(const std::string& name) {
  // Local, so that no other library's symbols change.
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) why_ = LastError(name + ": cannot be loaded");
}

void* Module::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  // Clears any older error, so that LastError below reports this lookup's own.
  dlerror();
  void* found = dlsym(handle_, name);
  if (found == nullptr) why_ = LastError(std::string(name) + " is not in it");
  return found;
}

}  // namespace os
