#include "backends/offscreen/frame_sink.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/controls.h"
#include "forms/form.h"

namespace {

using image::Pixel;

forms::FormLayout Layout() {
  forms::FormLayout layout;
  layout.client_width = 40;
  layout.client_height = 30;
  layout.frame = 0;  // as full screen and a render have it
  layout.back_colour = 0x00102030;
  layout.font = text::FontRequest{"Sans", false, 8.25f};
  return layout;
}

std::vector<Pixel> FromRows(const backends::FrameSink& sink) {
  std::vector<Pixel> frame;
  for (const Pixel* row : sink.Rows()) frame.insert(frame.end(), row, row + sink.Width());
  return frame;
}

// A sink that copies nothing while the client area is all the window shows gives, through
// its rows and its frame, what a sink composing every present gives: across a button shown
// and hidden, and a present of a small change after one it did not compose.
TEST(FrameSink, CopyingOnlyWhatItMustGivesTheComposedFrame) {
  forms::Form form{Layout(), "/nonexistent"};
  forms::CommandButton button(form, image::Rect{2, 2, 30, 20}, "OK", text::FontRequest{"Sans", false, 8.25f});
  backends::FrameSink composing, lean;
  composing.Resize(form);
  lean.Resize(form);
  lean.SetCopiesOnlyWhatItMust();
  struct Step {
    const char* what;
    int x, y;  // a pixel drawn
    bool button_shown;
    bool whole;  // presented whole, as a button shown or hidden is
  };
  const Step steps[] = {
      {"the client area alone", 39, 29, false, true},
      {"a pixel drawn", 5, 25, false, false},
      {"a button shown, a pixel drawn beside it", 35, 3, true, false},
      {"a pixel drawn under the button", 10, 10, true, false},
      {"the button hidden", 0, 0, false, true},
  };
  for (const Step& step : steps) {
    form.WritablePicture().Set(step.x, step.y, 0xFF00FF00);
    form.WritablePicture().MarkChanged(step.x, step.y, 1, 1);
    button.SetVisible(step.button_shown);
    const image::Rect changed = form.WritablePicture().TakeChanged();
    composing.Present(form, step.whole ? nullptr : &changed);
    lean.Present(form, step.whole ? nullptr : &changed);
    EXPECT_EQ(FromRows(lean), composing.Frame()) << step.what;
  }
  // Asked for only now: asking composes it.
  EXPECT_EQ(lean.Frame(), composing.Frame());
}

}  // namespace
