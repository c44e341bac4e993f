/*
 * Puts off measuring a text until its width is needed: WidthOf keeps font and text in a
 * PendingWidth, and Measured runs its pixel count through the recorded float steps.
 */
#include "text/single.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

#include "text/font.h"

namespace platform {

PendingWidth::PendingWidth(std::shared_ptr<const Font> font, std::string text)
    : font_(std::move(font)), text_(std::move(text)) {
  // Relaxed order is enough: the atomic add alone gives each object its own number, from 0 up.
  static std::atomic<std::uint64_t> widths_asked{0};
  serial_ = widths_asked.fetch_add(1, std::memory_order_relaxed);
}

std::int64_t PendingWidth::Pixels() const {
  // The font is asked on the first call only.
  if (!measured_) {
    pixels_ = font_->Width(text_);
    measured_ = true;
  }
  return pixels_;
}

float WidthSteps::Apply(std::int64_t pixels) const {
  // Each step rounds to single precision, as the form code's float arithmetic does.
  float value = float(pixels);
  for (int i = 0; i < Count(); ++i) {
    // Four bits a step, the first step lowest; kOperandFirst puts the stored operand on the left.
    const std::uint32_t step = ops_ >> (4 * i) & 0xF;
    const bool operand_first = (step & kOperandFirst) != 0;
    const float a = operand_first ? operands_[std::size_t(i)] : value;
    const float b = operand_first ? value : operands_[std::size_t(i)];
    value = Arithmetic(Op(step & 0x3), a, b);
  }
  return value;
}

bool WidthSteps::operator==(const WidthSteps& other) const {
  const auto count = std::size_t(Count());
  return ops_ == other.ops_ &&
         std::equal(operands_.begin(), operands_.begin() + count, other.operands_.begin(), [](float a, float b) {
           // Compared as bits, 0.0 and -0.0 differ, and a NaN equals itself.
           return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
         });
}

Single Single::WidthOf(std::shared_ptr<const Font> font, std::string text) {
  Single width;
  width.waiting_ = new PendingWidth(std::move(font), std::move(text));
  width.Hold();
  return width;
}

float Single::Measured() const { return steps_.Apply(waiting_->Pixels()); }

// Floor puts -0.5 in pixel -1, where the cast alone would give 0; the clamp keeps huge values
// within the integer's range.
std::int64_t PenPixel(float x) { return std::int64_t(std::clamp(std::floor(double(x)), -0x1p62, 0x1p62)); }

}  // namespace platform
