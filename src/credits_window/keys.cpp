/*
 * Looks a key up in a constant table and answers with the action bound to it, or with nothing
 * where the key has no row or the row refuses repeats.
 */
#include "credits_window/keys.h"

namespace credits_window {

namespace {

using forms::KeyName;

struct Binding {
  KeyName key;
  KeyAction action;
  bool repeats;  // acts again for each repeat of a held key
};

constexpr Binding kBindings[] = {
    {forms::Letter('P'), KeyAction::kPause, false},    {KeyName::kPause, KeyAction::kPause, false},
    {KeyName::kUp, KeyAction::kLineBack, true},        {KeyName::kDown, KeyAction::kLineOn, true},
    {KeyName::kPageUp, KeyAction::kPageBack, true},    {KeyName::kPageDown, KeyAction::kPageOn, true},
    {KeyName::kHome, KeyAction::kFirst, false},        {KeyName::kEnd, KeyAction::kLast, false},
    {KeyName::kEscape, KeyAction::kEndProgram, false}, {KeyName::kPlus, KeyAction::kFaster, false},
    {KeyName::kMinus, KeyAction::kSlower, false},      {KeyName::kZero, KeyAction::kOwnSpeed, false},
    {KeyName::kF11, KeyAction::kFullScreen, false},
};

}  // namespace

std::optional<KeyAction> KeyActionFor(KeyName key, bool repeat) {
  for (const Binding& binding : kBindings) {
    // The first row holding the key decides, so a second row for the same key would never be
    // reached. A held P gives nothing, a held Up gives kLineBack again.
    if (binding.key == key) return repeat && !binding.repeats ? std::nullopt : std::optional(binding.action);
  }
  return std::nullopt;
}

}  // namespace credits_window
