// SDL's reason for a failure, in the program's failure report.
#pragma once

#include <SDL.h>

#include <string>

#include "base/failure.h"

namespace backends {

// SDL leaves its error empty for some failures (no window surface on Wayland, for one).
[[noreturn]] inline void FailSdl(const std::string& what) {
  const char* reason = SDL_GetError();
  throw base::Failure(what + ": " +
                      (reason != nullptr && *reason != '\0' ? reason : "the video driver gave no reason"));
}

}  // namespace backends
