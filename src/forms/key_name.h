// Keys as every platform has them, whatever its keyboard layout and its system call them. A
// platform names the key pressed and decides nothing: what a key does is the form's (its own
// key table) or the run time's (Return and Space on the focused button).
#pragma once

#include <cstdint>

namespace forms {

enum class KeyName : std::uint16_t {
  kOther = 0,  // a key with no name here
  // Letters are their capital's code: KeyName('P').
  kA = 'A',
  kZ = 'Z',
  kReturn = 0x100,  // the main Return and the keypad's Enter
  kSpace,
  kEscape,
  kPause,
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kPlus,   // "+", the keypad's too, and the key it shares with "=" on most layouts
  kMinus,  // "-", and the keypad's
  kZero,   // "0", and the keypad's
  kF11,
};

// The key of a letter, `letter` between 'A' and 'Z'.
constexpr KeyName Letter(char letter) { return KeyName(std::uint16_t(letter)); }

}  // namespace forms
