// What puts the form's window picture in front of the user: all of it, or a rectangle of it
// that changed.
//
// Beyond that least, a presenter may offer what its display can do, each said as what it
// gives, never how one display does it:
// - a frame shown no earlier than a given time, with this much lead: the loop may then run
//   ticks ahead of their time, each held back until it is due (Lead, ShowNoEarlierThan);
// - frames paced by the display: what is presented while a frame is awaited shows no sooner
//   than that frame, so ticks that fall due meanwhile may wait for it and go together
//   (FrameAwaited), the platform waking the loop when it comes;
// - a connection of its own reading on the display (Connection), which the platform's wait
//   watches and whose news it hands over (TakeEvents);
// - a handover: another presenter takes the window over, and the window stays (HandOver);
// - a display gone: nothing is freed on it (Abandon).
#pragma once

#include <chrono>

#include "image/rect.h"

namespace forms {

class Form;

class Presenter {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Presenter() = default;

  // All of the window (frame included) where `changed` is null; else what changed in that
  // part of the client area since the last present.
  virtual void Present(Form& form, const image::Rect* changed) = 0;

  // How long before its due time a frame may be handed over and still show on time; zero
  // where the display shows what it is sent at once.
  virtual Clock::duration Lead() const { return Clock::duration::zero(); }
  // What is presented from here on shows no earlier than `due`. Called only where there is a
  // lead, with due times that never go back.
  virtual void ShowNoEarlierThan(Clock::time_point /*due*/) {}

  // Whether a frame of the display's is awaited: what is presented now shows with it.
  virtual bool FrameAwaited() const { return false; }

  // The file descriptor of a display connection the presenter reads events of its own on, or
  // -1: the platform's wait then watches it, and calls TakeEvents when it may have news.
  virtual int Connection() const { return -1; }
  // Takes in what came for the presenter, having read the connection first where it is
  // `readable`. Returns whether a frame came, so that ticks that waited for it may run.
  virtual bool TakeEvents(bool /*readable*/) { return false; }

  // Another presenter takes the window over when this one goes: the window stays showing, and
  // what this one sent plays out first. Without it, a presenter's end may take the window down.
  virtual void HandOver() {}
  // The display's connection is gone: nothing is to be freed on it.
  virtual void Abandon() {}
};

}  // namespace forms
