// Someone who reads the window out to the user: a bridge to a screen reader, told by the run
// time what the window shows. It keeps to the loop's thread; whatever it runs elsewhere hands
// its input back through Platform::PostFromElsewhere.
#pragma once

namespace forms {

class Platform;
class Form;

class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // Whether anyone listens: the loop may ask early, on a thread of its own, while the display
  // opens (asking can take a round trip to the desktop's bus). Safe to call from any thread.
  virtual bool Listening() = 0;
  // The window has shown, its form loaded.
  virtual void Shown(const Form& form, Platform& platform) = 0;
  // After each step: what the window shows may have changed.
  virtual void Changed(const Form& form) = 0;
};

}  // namespace forms
