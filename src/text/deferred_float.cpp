#include "text/deferred_float.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "text/font.h"

namespace text {

namespace {

// A text longer than this is not kept room for.
constexpr std::size_t kKeptTextBytes = 4096;

std::atomic<std::uint64_t> widths_asked{0};
thread_local std::unique_ptr<PendingWidth> spare;

}  // namespace

PendingWidth* PendingWidth::For(const std::shared_ptr<const Font>& font, std::string_view text) {
  PendingWidth* width = spare != nullptr ? spare.release() : new PendingWidth();
  if (width->font_ != font) width->font_ = font;
  width->text_.assign(text);
  width->serial_ = widths_asked.fetch_add(1, std::memory_order_relaxed);
  width->measured_ = false;
  return width;
}

void PendingWidth::LetGo(const PendingWidth* width) {
  auto* freed = const_cast<PendingWidth*>(width);
  if (spare == nullptr && freed->text_.capacity() <= kKeptTextBytes) {
    spare.reset(freed);
  } else {
    delete freed;
  }
}

std::int64_t PendingWidth::Pixels() const {
  if (!measured_) {
    pixels_ = font_->Width(text_);
    measured_ = true;
  }
  return pixels_;
}

namespace step_table {

namespace {
Entry first_block[kBlockEntries];
}  // namespace

std::array<std::atomic<Entry*>, kBlocks> blocks{first_block};

namespace {

// What adding a sequence takes, made when first needed.
struct Adding {
  std::mutex lock;
  // Every sequence and step taken, by (sequence << 35 | step): the step's own three bits and
  // its operand's thirty-two.
  std::unordered_map<std::uint64_t, std::uint32_t> taken;
  std::uint32_t entries = 1;  // the empty sequence

  // 0 when the table is full.
  std::uint32_t Add(std::uint32_t before, std::uint64_t key) {
    const std::uint32_t name = entries;
    const std::size_t block = name >> kBlockShift;
    if (block == kBlocks) return 0;
    if (blocks[block].load(std::memory_order_relaxed) == nullptr) {
      blocks[block].store(new Entry[kBlockEntries], std::memory_order_relaxed);
    }
    Entry& entry = Writable(name);
    entry.before = before;
    entry.step = std::uint8_t(key >> 32);
    entry.count = std::uint8_t(At(before).count + 1);
    entry.operand = std::bit_cast<float>(std::uint32_t(key));
    ++entries;
    return name;
  }
  static Entry& Writable(std::uint32_t name) {
    return blocks[name >> kBlockShift].load(std::memory_order_relaxed)[name & (kBlockEntries - 1)];
  }
};

Adding& Adder() {
  static Adding adding;
  return adding;
}

}  // namespace

std::uint32_t Extend(std::uint32_t name, std::uint64_t key) {
  Adding& adding = Adder();
  const std::lock_guard lock(adding.lock);
  auto [found, added] = adding.taken.try_emplace(std::uint64_t(name) << 35 | key, 0);
  if (added) {
    found->second = adding.Add(name, key);
    if (found->second == 0) {
      adding.taken.erase(found);
      return 0;
    }
  }
  // Released: whoever finds the name through `next` finds its entry written.
  Adding::Writable(name).next.store(key << kNameBits | found->second, std::memory_order_release);
  return found->second;
}

}  // namespace step_table

float WidthSteps::Apply(std::int64_t pixels) const {
  // The steps from the width come last to first in the table: gathered, then taken in order.
  std::array<const step_table::Entry*, kMaxSteps> steps{};
  int count = 0;
  for (std::uint32_t at = name_; at != 0; at = step_table::At(at).before)
    steps[std::size_t(count++)] = &step_table::At(at);
  // Each step rounds to single precision, as the form code's float arithmetic does.
  float value = float(pixels);
  while (count > 0) {
    const step_table::Entry& step = *steps[std::size_t(--count)];
    const bool operand_first = (step.step & step_table::kOperandFirst) != 0;
    value = operand_first ? Arithmetic(Op(step.step & 0x3), step.operand, value)
                          : Arithmetic(Op(step.step & 0x3), value, step.operand);
  }
  return value;
}

DeferredFloat DeferredFloat::WidthOf(const std::shared_ptr<const Font>& font, std::string_view text) {
  DeferredFloat width;
  width.waiting_ = PendingWidth::For(font, text);
  width.Hold();
  return width;
}

float DeferredFloat::Measured() const { return steps_.Apply(waiting_->Pixels()); }

std::int64_t PenPixel(float x) { return std::int64_t(std::clamp(std::floor(double(x)), -0x1p62, 0x1p62)); }

}  // namespace text
