#pragma once

#include <string>

namespace os {

// A shared library loaded for the rest of the run (never unloaded: the libraries loaded this way
// register types and threads that outlive any one use), and the functions found in it. The one
// place the program loads code: fonts' libraries, the screen reader's bridge and the video module
// on Linux, and the system's own DLLs on Windows.
class Module {
 public:
  // A bare file name ("libpangoft2-1.0.so.0", "dwrite.dll") is found where the system keeps its
  // own libraries (on Windows System32 alone, never the current folder); a path is loaded as it
  // stands. On failure the module is empty and Why() says why.
  explicit Module(const std::string& name);

  explicit operator bool() const { return handle_ != nullptr; }
  const std::string& Why() const { return why_; }

  // The function of that name, or null (Why() then says so).
  template <typename Function>
  Function Find(const char* name) {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string why_;
};

}  // namespace os
