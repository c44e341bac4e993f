// What each key does in the credits window, on every platform: P or Pause pauses the scroll
// and resumes it; the arrows move a line back or on, the page keys a window's height, Home to
// the first line, End to the end message; Escape ends the program. The moving keys repeat
// as the desktop repeats a held key; P, Home, End and Escape act once a press. "+" and "-"
// double and halve the speed, "0" brings it back to the window's own; F11 fills the monitor
// and leaves it again; each once a press.
#pragma once

#include <optional>

#include "forms/key_name.h"

namespace credits_window {

enum class KeyAction {
  kPause,
  kLineBack,
  kLineOn,
  kPageBack,
  kPageOn,
  kFirst,
  kLast,
  kEndProgram,
  kFaster,
  kSlower,
  kOwnSpeed,
  kFullScreen,
};

// What `key` does, going down (`repeat`: held down, as the desktop repeats it), if anything.
std::optional<KeyAction> KeyActionFor(forms::KeyName key, bool repeat);

}  // namespace credits_window
