#include "io/yuv420_scroll.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support.h"

namespace {

// The encoder reads a frame's planes where they were made while the next frame is made: they
// must still hold that frame after the next Convert, whatever it moved, drew anew or copied
// to another part of its store.
TEST(Yuv420Scroll, AFramesPlanesOutlastTheNextFrame) {
  constexpr int kWidth = 8, kHeight = 20;
  testing_support::ScrollingFrame frame(kWidth, kHeight, 11);
  io::Yuv420Scroll yuv(kWidth, kHeight);
  const auto bytes = [](const io::Yuv420Scroll::Planes& planes) {
    std::vector<std::uint8_t> held(planes.y, planes.y + kWidth * kHeight);
    held.insert(held.end(), planes.cb, planes.cb + kWidth * kHeight / 4);
    held.insert(held.end(), planes.cr, planes.cr + kWidth * kHeight / 4);
    return held;
  };
  using Step = testing_support::ScrollingFrame::Step;
  std::optional<io::Yuv420Scroll::Planes> last;
  std::vector<std::uint8_t> last_bytes;
  for (const Step step : {Step{0}, Step{2}, Step{4}, Step{4, 3}, Step{0, 10}, Step{6}, Step{6}, Step{6}, Step{1},
                          Step{3, 15}, Step{8}, Step{8}, Step{2, 0}, Step{20}, Step{2}}) {
    frame.Take(step);
    const io::Yuv420Scroll::Planes planes = yuv.Convert(frame.Rows());
    if (last) {
      EXPECT_EQ(bytes(*last), last_bytes) << "the frame before a move of " << step.move;
    }
    last = planes;
    last_bytes = bytes(planes);
  }
}

}  // namespace
