// A single-precision number as the form code computes with it, which may still wait on the
// width of a text.
//
// Laying a line out to measure it is most of what loading a long credits file costs, and a
// line's width is needed only for where its pixels go. So a surface's TextWidth gives a
// DeferredFloat that waits on the width, and sums, differences, products and quotients of it with
// plain numbers keep waiting: each step is recorded, and a canvas that keeps what is drawn on
// it as a record keeps the pen's DeferredFloat until a band of its rows is first drawn. Reading the
// value (converting it to float) lays the text out then, and gives exactly what computing
// at once would have given: the same steps, in single precision, in the same order.
//
// Only numbers that C++ would keep in single precision join a waiting value (floats and
// integers); a double, or a second waiting value, makes it measure first, as a plain float
// would take part in that arithmetic.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace text {

class Font;

// A text whose width in a font is wanted, measured the first time it is read. Held by the
// DeferredFloats that wait on it, counted without atomics: like the surfaces they come from, they
// are used by one thread at a time.
class PendingWidth {
 public:
  // The width in whole pixels, as Font::Width gives it.
  std::int64_t Pixels() const;
  const std::shared_ptr<const Font>& FontHeld() const { return font_; }
  std::string_view Text() const { return text_; }
  // Different for every width asked for while the program runs, unlike an address.
  std::uint64_t Serial() const { return serial_; }

 private:
  friend class DeferredFloat;
  PendingWidth() = default;
  // One for `text` in `font`: a line's width is asked for and let go line after line, so the
  // last one let go on this thread is used again, with its room for a text.
  static PendingWidth* For(const std::shared_ptr<const Font>& font, std::string_view text);
  static void LetGo(const PendingWidth* width);

  std::shared_ptr<const Font> font_;
  std::string text_;
  std::uint64_t serial_ = 0;
  mutable bool measured_ = false;
  mutable std::int64_t pixels_ = 0;
  mutable int holders_ = 0;
};

// The steps between a text's width and a DeferredFloat that waits on it. Every sequence of steps
// taken while the program runs is kept once, in a table that only grows, and named by its
// place there: so a DeferredFloat copies in two words, and two sequences are the same steps exactly
// when their names are equal. The table is shared by every thread; finding a sequence that
// was taken before (nearly always, for lines laid out alike) takes no lock.
class WidthSteps {
 public:
  enum class Op : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide };
  static constexpr int kMaxSteps = 7;

  WidthSteps() = default;  // none: the width itself
  static WidthSteps Named(std::uint32_t name) { return WidthSteps(name); }
  std::uint32_t Name() const { return name_; }

  // The value these steps make of a width of `pixels`.
  float Apply(std::int64_t pixels) const;
  // False when there is no room for another step.
  bool Add(Op op, float operand, bool operand_first);
  bool operator==(const WidthSteps&) const = default;

 private:
  explicit WidthSteps(std::uint32_t name) : name_(name) {}
  std::uint32_t name_ = 0;
};

namespace step_table {

// A sequence of steps: the one before it, and its last step. Written once, before its name is
// given to anyone; only `next` changes after.
struct Entry {
  std::uint32_t before = 0;
  std::uint8_t step = 0;   // its Op, and kOperandFirst
  std::uint8_t count = 0;  // steps from the width
  float operand = 0.0f;
  // The step taken from here last (its Key) and the name it led to, below it: the same step
  // taken again is found at once.
  std::atomic<std::uint64_t> next{0};
};
inline constexpr std::uint8_t kOperandFirst = 0x4;
inline constexpr int kBlockShift = 12;
inline constexpr std::uint32_t kBlockEntries = std::uint32_t{1} << kBlockShift;
inline constexpr std::size_t kBlocks = 256;  // a million sequences
inline constexpr int kNameBits = 28;         // of `next`, below the step

// Blocks of entries, added under a lock and never moved or freed. The first is there from the
// start, with the empty sequence (all zero) first in it.
extern std::array<std::atomic<Entry*>, kBlocks> blocks;

inline const Entry& At(std::uint32_t name) {
  return blocks[name >> kBlockShift].load(std::memory_order_relaxed)[name & (kBlockEntries - 1)];
}
inline std::uint64_t Key(WidthSteps::Op op, float operand, bool operand_first) {
  const std::uint32_t step = std::uint32_t(op) | (operand_first ? kOperandFirst : 0);
  return std::uint64_t(step) << 32 | std::bit_cast<std::uint32_t>(operand);
}
// The sequence `name` and then the step `key`: found or added. 0 when the table is full.
std::uint32_t Extend(std::uint32_t name, std::uint64_t key);

}  // namespace step_table

class DeferredFloat {
 public:
  DeferredFloat(float value = 0.0f) : value_(value) {}  // NOLINT: a float is a DeferredFloat, as in the form code
  DeferredFloat(const DeferredFloat& other) : waiting_(other.waiting_), value_(other.value_), steps_(other.steps_) {
    Hold();
  }
  DeferredFloat(DeferredFloat&& other) noexcept : waiting_(other.waiting_), value_(other.value_), steps_(other.steps_) {
    other.waiting_ = nullptr;
  }
  DeferredFloat& operator=(const DeferredFloat& other) {
    other.Hold();
    Release();
    value_ = other.value_;
    waiting_ = other.waiting_;
    steps_ = other.steps_;
    return *this;
  }
  DeferredFloat& operator=(DeferredFloat&& other) noexcept {
    if (this != &other) {
      Release();
      value_ = other.value_;
      waiting_ = other.waiting_;
      steps_ = other.steps_;
      other.waiting_ = nullptr;
    }
    return *this;
  }
  ~DeferredFloat() { Release(); }
  // The width of `text` in `font`, in whole pixels, measured when first read.
  static DeferredFloat WidthOf(const std::shared_ptr<const Font>& font, std::string_view text);

  // Measures first if it waits on a width.
  operator float() const { return waiting_ == nullptr ? value_ : Measured(); }  // NOLINT

  bool Waiting() const { return waiting_ != nullptr; }
  // What a waiting value waits on, and the steps from its width; null when it waits on nothing.
  const PendingWidth* WaitingOn() const { return waiting_; }
  const WidthSteps& Steps() const { return steps_; }

  template <typename T>
  static constexpr bool kJoins = std::integral<T> || std::same_as<T, float>;

  // Taken by value, so that a chain of steps moves one value along rather than copying it.
  friend DeferredFloat operator+(DeferredFloat a, const DeferredFloat& b) {
    return Combine(std::move(a), WidthSteps::Op::kAdd, b);
  }
  friend DeferredFloat operator-(DeferredFloat a, const DeferredFloat& b) {
    return Combine(std::move(a), WidthSteps::Op::kSubtract, b);
  }
  friend DeferredFloat operator*(DeferredFloat a, const DeferredFloat& b) {
    return Combine(std::move(a), WidthSteps::Op::kMultiply, b);
  }
  friend DeferredFloat operator/(DeferredFloat a, const DeferredFloat& b) {
    return Combine(std::move(a), WidthSteps::Op::kDivide, b);
  }
  // With a plain float or integer on either side, as float arithmetic would take it.
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator+(DeferredFloat a, T b) {
    return Step(std::move(a), WidthSteps::Op::kAdd, float(b), false);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator+(T a, DeferredFloat b) {
    return Step(std::move(b), WidthSteps::Op::kAdd, float(a), true);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator-(DeferredFloat a, T b) {
    return Step(std::move(a), WidthSteps::Op::kSubtract, float(b), false);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator-(T a, DeferredFloat b) {
    return Step(std::move(b), WidthSteps::Op::kSubtract, float(a), true);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator*(DeferredFloat a, T b) {
    return Step(std::move(a), WidthSteps::Op::kMultiply, float(b), false);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator*(T a, DeferredFloat b) {
    return Step(std::move(b), WidthSteps::Op::kMultiply, float(a), true);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator/(DeferredFloat a, T b) {
    return Step(std::move(a), WidthSteps::Op::kDivide, float(b), false);
  }
  template <typename T>
  requires kJoins<T>
  friend DeferredFloat operator/(T a, DeferredFloat b) {
    return Step(std::move(b), WidthSteps::Op::kDivide, float(a), true);
  }
  // With a double (or wider) the arithmetic is the double's: the value is read first.
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator+(const DeferredFloat& a, T b) { return float(a) + b; }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator+(T a, const DeferredFloat& b) { return a + float(b); }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator-(const DeferredFloat& a, T b) { return float(a) - b; }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator-(T a, const DeferredFloat& b) { return a - float(b); }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator*(const DeferredFloat& a, T b) { return float(a) * b; }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator*(T a, const DeferredFloat& b) { return a * float(b); }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator/(const DeferredFloat& a, T b) { return float(a) / b; }
  template <std::floating_point T>
  requires(!kJoins<T>) friend T operator/(T a, const DeferredFloat& b) { return a / float(b); }

 private:
  static DeferredFloat Combine(DeferredFloat a, WidthSteps::Op op, const DeferredFloat& b);
  // value op operand, or operand op value.
  static DeferredFloat Step(DeferredFloat value, WidthSteps::Op op, float operand, bool operand_first);
  float Measured() const;
  void Hold() const {
    if (waiting_ != nullptr) ++waiting_->holders_;
  }
  void Release() const {
    if (waiting_ != nullptr && --waiting_->holders_ == 0) PendingWidth::LetGo(waiting_);
  }

  const PendingWidth* waiting_ = nullptr;
  float value_ = 0.0f;
  WidthSteps steps_;
};

// The pixel a pen at `x` stands in: the one the fractional position falls in. Left of a line
// far wider than any window it can be far beyond 32 bits.
std::int64_t PenPixel(float x);

// Inline: every step of a line's placement comes through these.
inline bool WidthSteps::Add(Op op, float operand, bool operand_first) {
  // Multiplying by one, and dividing the value by one, give the value exactly: the scale
  // conversions of a surface in pixels take no room.
  if (operand == 1.0f && (op == Op::kMultiply || (op == Op::kDivide && !operand_first))) return true;
  const step_table::Entry& here = step_table::At(name_);
  if (here.count == kMaxSteps) return false;
  const std::uint64_t key = step_table::Key(op, operand, operand_first);
  const std::uint64_t last = here.next.load(std::memory_order_acquire);
  const auto to = std::uint32_t(last & ((std::uint64_t{1} << step_table::kNameBits) - 1));
  const std::uint32_t next = to != 0 && last >> step_table::kNameBits == key ? to : step_table::Extend(name_, key);
  if (next == 0) return false;
  name_ = next;
  return true;
}

// One step of single-precision arithmetic.
inline float Arithmetic(WidthSteps::Op op, float a, float b) {
  switch (op) {
    case WidthSteps::Op::kAdd:
      return a + b;
    case WidthSteps::Op::kSubtract:
      return a - b;
    case WidthSteps::Op::kMultiply:
      return a * b;
    case WidthSteps::Op::kDivide:
      return a / b;
  }
  return a;
}

inline DeferredFloat DeferredFloat::Step(DeferredFloat value, WidthSteps::Op op, float operand, bool operand_first) {
  if (value.Waiting() && value.steps_.Add(op, operand, operand_first)) return value;
  const float v = float(value);
  return DeferredFloat(operand_first ? Arithmetic(op, operand, v) : Arithmetic(op, v, operand));
}

inline DeferredFloat DeferredFloat::Combine(DeferredFloat a, WidthSteps::Op op, const DeferredFloat& b) {
  // One side at most keeps waiting: the other is read now.
  if (!b.Waiting()) return Step(std::move(a), op, b.value_, false);
  if (!a.Waiting()) return Step(b, op, a.value_, true);
  return Step(std::move(a), op, float(b), false);
}

}  // namespace text
