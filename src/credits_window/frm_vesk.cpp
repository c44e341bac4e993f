#include "credits_window/frm_vesk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <sstream>

#include "base/failure.h"
#include "credits_file/count_line.h"
#include "credits_window/canvas_plan.h"
#include "credits_window/keys.h"
#include "credits_window/layout.h"
#include "forms/block_copy.h"
#include "forms/program.h"

namespace {

using credits_window::kShadowSteps;
using credits_window::kTickMilliseconds;

// How long a loop shows the end message before the credits rise again.
constexpr int kLoopHoldMilliseconds = 2000;
// How long the pointer rests over a filled monitor before it and "OK" hide.
constexpr int kPointerRestMilliseconds = 2000;
using credits_window::Number;

constexpr image::Colour kShadowColour = 0x000000;  // black
constexpr image::Colour kFaceColour = 0x00FFFF;    // yellow: full red and full green

// Whole pixels from the surfaces' values: nearest, ties to even, and never past what the
// integers hold.
std::int32_t RoundToInt32(double value) {
  return std::int32_t(std::clamp(double(std::nearbyint(value)), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

frmVesk::frmVesk(std::filesystem::path app_path, const forms::Screen& screen, std::filesystem::path credits_file,
                 credits_window::Showing showing)
    : forms::Form(credits_window::WindowLayout(credits_window::ScreenForForm(screen)), std::move(app_path),
                  credits_window::ScreenForForm(screen)),
      P1(*this, InClientArea(credits_window::kCanvasTwips), credits_window::kCanvasFont),
      Timer1(*this),
      Timer2(*this),
      Timer3(*this),
      Command1(*this, InClientArea(credits_window::kButtonTwips), "OK", credits_window::kWindowFont),
      credits_(Files(), std::move(credits_file)),
      showing_(showing) {
  Timer1.OnTimer = [this] { Timer1_Timer(); };
  Timer2.OnTimer = [this] { Timer2_Timer(); };
  Timer3.OnTimer = [this] { Timer3_Timer(); };
  if (OnScreen().Filled()) unit_ = credits_window::FillScale(*OnScreen().Filled());
  area_ = credits_window::ClientArea(OnScreen());
  Command1.OnClick = [this] { Command1_Click(); };
}

image::Rect frmVesk::InClientArea(const credits_window::TwipsRect& rect) const {
  const image::Rect area = credits_window::ClientArea(OnScreen());
  image::Rect pixels = credits_window::InPixels(rect, OnScreen());
  pixels.left += area.left;
  pixels.top += area.top;
  return pixels;
}

void frmVesk::SetUpCanvas() {
  P1.SetAutoRedraw(true);
  P1.SetVisible(false);
  P1.SetFontSize(credits_window::kCanvasPoints);
  P1.SetBackColor(BackColor());
  P1.SetScaleMode(forms::kScalePixels);
  SetScaleMode(forms::kScalePixels);
  plan_ = MakePlan();
  // Filling a monitor, the credits rise through the client area alone, as through a window.
  if (OnScreen().Filled()) SetClipRect(area_);
  Timer3.SetInterval(kPointerRestMilliseconds);
  // Filling a monitor, the pointer and "OK" wait until the pointer moves.
  ShowPointer(!OnScreen().Filled());
  // See-through, the black shadow keeps the yellow readable over whatever is behind.
  if (OnScreen().SeeThrough()) {
    SetClearBackground();
    P1.SetClearBackground();
  }
}

void frmVesk::Form_Load() {
  SetUpCanvas();
  credits_.Open(AppPath());
  if (const std::optional<char> separator = credits_file::TableSeparator(credits_.Path())) {
    // A table has no count line: the canvas grows as its rows are drawn.
    table_ = std::make_shared<const credits_file::Table>(credits_.ReadTable(*separator));
    SizeCanvas(0.0);
    PrintTable();
  } else {
    credits_.ReadCountLine(LineText);
    counted_ = credits_file::CountLineValue(LineText);
    SizeCanvas(counted_);
    while (!credits_.AtEnd()) {
      credits_.ReadLine(LineText);
      PrintText(LineText);
    }
  }
  credits_.Close();

  PicLeft = area_.left;
  PicTop = area_.Bottom();
  PicHeight = RoundToInt32(P1.ScaleHeight());
  PicWidth = RoundToInt32(P1.ScaleWidth());
  Timer1.SetEnabled(true);
  SetSpeed(showing_.speed);
  Timer2.SetInterval(kLoopHoldMilliseconds);
  if (showing_.duration > 0 && OnScreen().Filled()) FitDuration();
  // A desktop that asks for less motion gets the credits paused, their first line at the
  // window's top: they move when moved, and P starts the scroll.
  if (OnScreen().LessMotion()) MoveTo(area_.top);
}

void frmVesk::Form_Reload(forms::Form& before_form) {
  frmVesk& before = static_cast<frmVesk&>(before_form);
  SetUpCanvas();
  counted_ = before.counted_;
  SizeCanvas(counted_);
  const double step_before = before.LineStep(), step = LineStep();
  if (before.table_ != nullptr) {
    table_ = before.table_;
    PrintTable();
  } else {
    // Each line stood a whole number of steps down the canvas, blank ones too: the canvas kept
    // each text it printed once, at the rows of its first print.
    const std::shared_ptr<const forms::PrintedTexts> lines = before.P1.Texts();
    for (const forms::PrintedText& line : lines->texts) {
      P1.SetCurrentY(std::round(line.top / step_before) * step);
      PrintText(std::string(line.text));
    }
    // Room for the blank lines at the end, as the load made it.
    const double slots = std::round(before.P1.CurrentY() / step_before);
    if (slots > 0) {
      P1.SetCurrentY((slots - 1) * step);
      MakeRoomForLine("");
    }
    P1.SetCurrentY(slots * step);
  }
  LineText = before.LineText;

  PicLeft = area_.left;
  PicHeight = RoundToInt32(P1.ScaleHeight());
  PicWidth = RoundToInt32(P1.ScaleWidth());
  // The same place in the credits: below the client area's top, the same share of it; above
  // it, the same share of a line step.
  const double from_top = before.PicTop - before.area_.top;
  if (before.PastTheEnd()) {
    PicTop = area_.top - PicHeight - 1;
  } else if (from_top >= 0) {
    PicTop = area_.top + RoundToInt32(from_top * area_.height / before.area_.height);
  } else {
    PicTop = area_.top + std::max(RoundToInt32(from_top * step / step_before), -PicHeight);
  }
  paused_ = before.paused_;
  Timer1.SetInterval(kTickMilliseconds);
  Timer1.SetEnabled(before.Timer1.Enabled());
  SetSpeed(before.showing_.speed);
  Timer2.SetInterval(kLoopHoldMilliseconds);
  if (showing_.duration > 0 && OnScreen().Filled()) FitDuration();
  Timer2.SetEnabled(before.Timer2.Enabled());
  Redraw();
}

// What the window shows with the canvas's top at PicTop, past the end the message.
void frmVesk::Redraw() {
  Cls();
  if (PastTheEnd()) {
    ShowEndMessage();
  } else {
    forms::BitBlt(hDC(), PicLeft, PicTop, PicWidth, PicHeight, P1.hDC(), 0, 0, forms::SRCCOPY);
  }
  ShowRereadFailure();
}

std::optional<std::filesystem::path> frmVesk::FollowedFile() const {
  if (credits_.Named().empty()) return std::nullopt;
  return credits_.Named();
}

void frmVesk::Form_Reread(forms::Form& before_form) {
  frmVesk& before = static_cast<frmVesk&>(before_form);
  Form_Load();
  // The same row at the same height; past the end, the end.
  PicTop = before.PastTheEnd() ? area_.top - PicHeight - 1 : std::max(before.PicTop, area_.top - PicHeight - 1);
  paused_ = before.paused_;
  SetSpeed(before.showing_.speed);
  Timer1.SetEnabled(before.Timer1.Enabled() && !PastTheEnd());
  Timer2.SetEnabled(before.Timer2.Enabled());
  Redraw();
}

void frmVesk::Form_RereadFailed(const std::string& message) {
  // One line: the first of the report.
  reread_failure_ = message.substr(0, message.find('\n'));
  // The credits rise below the reason's line: the ticks' copies leave it be, so it is drawn
  // once, as the end message is, and stays on every presenter.
  const int rows = int(std::ceil(TextHeight(reread_failure_))) + 2;
  SetClipRect(image::Rect{area_.left, area_.top + rows, area_.width, std::max(area_.height - rows, 0)});
  ShowRereadFailure();
}

// Over the top of the client area, where the credits go on rising below it: a strip of the
// background and the reason in the window's font.
void frmVesk::ShowRereadFailure() {
  if (reread_failure_.empty()) return;
  const int rows = int(std::ceil(TextHeight(reread_failure_))) + 2;
  ClearRect(image::Rect{area_.left, area_.top, area_.width, rows});
  SetCurrentX(float(area_.left) + 2);
  SetCurrentY(area_.top + 1);
  Print(reread_failure_);
}

// The rules' lengths in this form's pixels: a window's own; filling a monitor, the 96-dpi
// window's enlarged, its text line included.
credits_window::CanvasPlan frmVesk::MakePlan() const {
  const double line =
      OnScreen().Filled() ? unit_ * P1.TextHeightAt(forms::Screen::kDefaultDotsPerInch) : P1.TextHeight("Test Height");
  return credits_window::CanvasPlan(line, P1.MaxHeight(), unit_);
}

// One text line height for every counted line, and a flat spare below.
void frmVesk::SizeCanvas(double count) {
  const credits_window::CanvasPlan& plan = Plan();
  const double height = plan.CountedHeight(count);
  const std::string cause = "the count line gives " + Number(count) + " credits lines, so the canvas would be ";
  switch (plan.Judge(height)) {
    case credits_window::CanvasPlan::Verdict::kNotFinite:
      base::FailAt(credits_.Path(), cause + "of no finite height");
    case credits_window::CanvasPlan::Verdict::kBelowZero:
      base::FailAt(credits_.Path(), cause + Number(height) + " pixels high, and a height cannot be below zero");
    case credits_window::CanvasPlan::Verdict::kTooTall:
      base::FailAt(credits_.Path(), cause + plan.TooTallWords(height));
    case credits_window::CanvasPlan::Verdict::kTaken:
      break;
  }
  P1.SetHeight(height);
}

// The count line may promise fewer lines than the file holds, and each drawn line takes 3
// pixels more than the count allows for: the canvas grows so that no line is lost.
void frmVesk::MakeRoomForLine(const std::string& Text) {
  const double needed = Plan().HeightWithLine(P1.CurrentY(), P1.TextHeight(Text));
  if (needed <= P1.ScaleHeight()) return;
  if (Plan().TooTall(needed)) {
    base::FailAt(credits_.Path(), "the credits lines need a canvas " + Plan().TooTallWords(needed));
  }
  P1.SetHeight(needed);
}

// Centred across the canvas: three black copies stepping down and right, then the yellow face;
// then the position at the next line, a text line and the steps below this one's top.
void frmVesk::PrintText(const std::string& Text) {
  MakeRoomForLine(Text);
  P1.SetCurrentX(P1.ScaleWidth() / 2 - P1.TextWidth(Text) / 2);
  const double y = P1.CurrentY();
  PrintShadowed(Text);
  P1.SetCurrentY(Plan().NextLine(y));
}

// At the current position: three black copies stepping down and right, then the yellow face.
void frmVesk::PrintShadowed(const std::string& Text) {
  const credits_window::CanvasPlan& plan = Plan();
  P1.SetForeColor(kShadowColour);
  const text::DeferredFloat x = P1.CurrentX();  // waits on the text's width until the line is first drawn
  const double y = P1.CurrentY();
  for (int step = 1; step <= kShadowSteps; ++step) {
    P1.Print(Text);
    P1.SetCurrentX(x + float(plan.Length(step)));
    P1.SetCurrentY(y + plan.Length(step));
  }
  P1.SetForeColor(kFaceColour);
  P1.Print(Text);
}

// A table's rows, as its layout places them: headings larger, roles in the face's regular
// weight beside their names.
void frmVesk::PrintTable() {
  const auto line_height = [this] {
    return OnScreen().Filled() ? unit_ * P1.TextHeightAt(forms::Screen::kDefaultDotsPerInch)
                               : double(P1.TextHeight("Test Height"));
  };
  P1.SetFontSize(credits_window::kCanvasPoints * credits_window::kHeadingScale);
  const double heading_line = line_height();
  P1.SetFontSize(credits_window::kCanvasPoints);
  // A reader hears each item once: a role and its names as one, "Role: Name, Name".
  reading_ = std::make_shared<forms::PrintedTexts>();
  const auto add = [&](std::string text, std::pair<double, double> rows, bool heading) {
    reading_->drawn->push_back(std::move(text));
    reading_->texts.push_back({reading_->drawn->back(), rows.first, rows.second, heading});
  };
  std::optional<std::pair<std::string, std::pair<double, double>>> role;  // the item being read out
  bool named = false;                                                     // a name of it said
  for (const credits_window::TablePiece& piece : LayOutTable(*table_, Plan(), line_height(), heading_line)) {
    const std::pair<double, double> rows = PrintPiece(piece);
    const bool beside_role = piece.align != credits_window::TablePiece::Align::kCentre;
    if (role && (piece.style == credits_window::TablePiece::Style::kRole || !beside_role)) {
      add(std::move(role->first), role->second, false);
      role.reset();
    }
    if (piece.style == credits_window::TablePiece::Style::kRole) {
      role.emplace(piece.text + ":", rows);
      named = false;
    } else if (beside_role && role) {
      role->first += (std::exchange(named, true) ? ", " : " ") + piece.text;
      role->second.second = rows.second;
    } else {
      add(piece.text, rows, piece.style == credits_window::TablePiece::Style::kHeading);
    }
  }
  if (role) add(std::move(role->first), role->second, false);
  P1.SetFontSize(credits_window::kCanvasPoints);
  P1.SetFontBold(credits_window::kCanvasFont.bold);
}

std::pair<double, double> frmVesk::PrintPiece(const credits_window::TablePiece& piece) {
  using Align = credits_window::TablePiece::Align;
  using Style = credits_window::TablePiece::Style;
  const bool heading = piece.style == Style::kHeading;
  P1.SetFontSize(heading ? credits_window::kCanvasPoints * credits_window::kHeadingScale
                         : credits_window::kCanvasPoints);
  P1.SetFontBold(piece.style != Style::kRole && credits_window::kCanvasFont.bold);
  P1.SetCurrentY(piece.y);
  MakeRoomForLine(piece.text);
  const float centre = P1.ScaleWidth() / 2, gutter = float(Plan().Length(credits_window::kColumnGutter));
  switch (piece.align) {
    case Align::kCentre:
      P1.SetCurrentX(centre - P1.TextWidth(piece.text) / 2);
      break;
    case Align::kEndsBeforeCentre:
      P1.SetCurrentX(centre - gutter - P1.TextWidth(piece.text));
      break;
    case Align::kStartsAfterCentre:
      P1.SetCurrentX(centre + gutter);
      break;
  }
  PrintShadowed(piece.text);
  return {piece.y, piece.y + P1.CurrentFont().LineHeight()};
}

void frmVesk::Timer1_Timer() {
  const forms::HDC window = hDC();
  const forms::HDC canvas = P1.hDC();
  forms::BitBlt(window, PicLeft, PicTop, PicWidth, PicHeight, canvas, 0, 0, forms::SRCCOPY);
  // A move of one pixel leaves the row below the copy the canvas's last, which is blank; a
  // longer move leaves more rows of the copy before, which take that blank row too. Only
  // those in the client area are copied.
  const std::int64_t below = std::int64_t(PicTop) + PicHeight;
  for (std::int32_t row = 0; row + 1 < pixels_a_tick_ && below + row < area_.Bottom(); ++row) {
    forms::BitBlt(window, PicLeft, std::int32_t(below + row), PicWidth, 1, canvas, 0, PicHeight - 1, forms::SRCCOPY);
  }
  PicTop = PicTop - pixels_a_tick_;
  if (PastTheEnd()) {
    Timer1.SetEnabled(false);
    // A move of several pixels may end with the canvas's last rows still at the top: the
    // message shows on the background alone, as after a pixel's move.
    Cls();
    ShowEndMessage();
    ShowRereadFailure();
    if (showing_.loop) Timer2.SetEnabled(true);
  }
}

// The loop's two seconds on the end message are over: the credits rise again from below.
void frmVesk::Timer2_Timer() {
  Timer2.SetEnabled(false);
  PicTop = area_.Bottom();
  Redraw();
  Timer1.SetEnabled(true);
}

// Whole pixels at every speed: up to the window's own, one pixel a tick and the ticks further
// apart; past it, ticks closer together, down to 10 ms or the monitor's frame if that is
// shorter, and then more pixels a tick, the fewest that keep the ticks that far apart. From
// the change on, ticks count from now.
void frmVesk::SetSpeed(double speed) {
  showing_.speed = std::clamp(speed, credits_window::Showing::kSlowest, credits_window::Showing::kFastest);
  const double pace = showing_.speed * unit_;  // device pixels each 10 ms
  const double hertz = OnScreen().RefreshHz();
  constexpr double kTickNanoseconds = kTickMilliseconds * 1e6;
  if (OnScreen().Filled() && hertz > 0) {
    // Filling a monitor of a known refresh, or a video's frame: a tick a frame, and every
    // frame the same whole pixels, the nearest to the pace, so that none moves more than
    // another.
    const double frame = std::round(1e9 / hertz);
    pixels_a_tick_ = std::max(1, std::int32_t(std::lround(pace * frame / kTickNanoseconds)));
    Timer1.SetPeriod(std::chrono::nanoseconds(std::int64_t(frame)));
    return;
  }
  const double shortest = hertz > 0 ? std::min(kTickNanoseconds, 1e9 / hertz) : kTickNanoseconds;
  pixels_a_tick_ = std::max(1, std::int32_t(std::ceil(pace * shortest / kTickNanoseconds - 1e-9)));
  Timer1.SetPeriod(std::chrono::nanoseconds(
      std::max<std::int64_t>(1000000, std::llround(kTickNanoseconds * pixels_a_tick_ / pace))));
}

std::int64_t frmVesk::TicksToEnd() const {
  if (PastTheEnd()) return 0;
  return credits_window::CanvasPlan::TicksToEnd(std::int64_t(PicTop) - area_.top + PicHeight, pixels_a_tick_);
}

// A round of the time asked for: the slowest whole pace that shows the end message within it
// (a tick still a frame), and the message held for the rest. Past the fastest pace no pace
// fits, which is the credits' failure; short of the slowest, the message holds longer.
void frmVesk::FitDuration() {
  const std::chrono::nanoseconds tick = Timer1.Period();
  const double tick_seconds = double(tick.count()) / 1e9;
  const std::int64_t ticks = std::max<std::int64_t>(1, std::llround(showing_.duration / tick_seconds));
  const std::int64_t travel = std::int64_t(area_.height) + PicHeight;
  const double one = unit_ * tick_seconds * 100.0;  // pixels a tick at the window's own pace
  const auto at = [&](double speed) { return std::max<std::int64_t>(1, std::llround(speed * one)); };
  const std::int64_t fastest = at(credits_window::Showing::kFastest);
  std::int64_t step = credits_window::CanvasPlan::StepToFit(travel, ticks);
  if (step > fastest) {
    const double shortest = double(credits_window::CanvasPlan::TicksToEnd(travel, fastest) + 1) * tick_seconds;
    std::ostringstream text;
    text.precision(2);
    text << std::fixed << "these credits need at least " << std::ceil(shortest * 100) / 100
         << " s to scroll at the fastest pace, 8 times the window's: --duration "
         << credits_window::Number(showing_.duration) << " is too short";
    base::FailAt(credits_.Path(), text.str());
  }
  held_longer_ = step < at(credits_window::Showing::kSlowest);
  step = std::max(step, at(credits_window::Showing::kSlowest));
  pixels_a_tick_ = std::int32_t(step);
  showing_.speed = double(step) / one;
  const std::int64_t hold = ticks - credits_window::CanvasPlan::TicksToEnd(travel, step);
  Timer2.SetPeriod(tick * std::max<std::int64_t>(hold, 1));
}

void frmVesk::ShowPointer(bool shown) {
  Command1.SetVisible(shown);
  SetPointerHidden(!shown);
}

void frmVesk::Form_MouseMove(int, int) {
  if (!OnScreen().Filled()) return;
  ShowPointer(true);
  Timer3.SetEnabled(true);  // from now
}

void frmVesk::Timer3_Timer() {
  Timer3.SetEnabled(false);
  ShowPointer(false);
}

// In the middle of the client area: of the window, or of the monitor it fills.
void frmVesk::ShowEndMessage() {
  const std::string message = "Finished With Scrolling";
  SetCurrentY(area_.top + area_.height / 2.0);
  SetCurrentX(float(area_.left) + (float(area_.width) - TextWidth(message)) / 2);
  Print(message);
}

void frmVesk::Form_KeyDown(forms::KeyName key, bool repeat) {
  using credits_window::KeyAction;
  const std::optional<KeyAction> action = credits_window::KeyActionFor(key, repeat);
  if (!action) return;
  const std::int32_t line = RoundToInt32(LineStep());
  const std::int32_t page = area_.height;
  switch (*action) {
    case KeyAction::kPause:
      // Resumed from where it stands; past the end there is nothing left to scroll, but a
      // loop's hold on the end message waits too, and holds afresh when resumed.
      if (PastTheEnd()) {
        paused_ = showing_.loop && !paused_;
        Timer2.SetEnabled(showing_.loop && !paused_);
        return;
      }
      paused_ = !paused_;
      Timer1.SetEnabled(!paused_);
      return;
    case KeyAction::kLineBack:
      if (const std::optional<double> top = RowTop(false)) return MoveTo(area_.top - std::int64_t(*top));
      return MoveTo(std::int64_t(PicTop) + line);
    case KeyAction::kLineOn:
      if (const std::optional<double> top = RowTop(true)) return MoveTo(area_.top - std::int64_t(*top));
      return MoveTo(std::int64_t(PicTop) - line);
    case KeyAction::kPageBack:
      return MoveTo(std::int64_t(PicTop) + page);
    case KeyAction::kPageOn:
      return MoveTo(std::int64_t(PicTop) - page);
    case KeyAction::kFirst:
      return MoveTo(area_.top);
    case KeyAction::kLast:
      return MoveTo(area_.top - PicHeight - 1);
    case KeyAction::kEndProgram:
      forms::End();
    case KeyAction::kFaster:
      return SetSpeed(showing_.speed * 2);
    case KeyAction::kSlower:
      return SetSpeed(showing_.speed / 2);
    case KeyAction::kOwnSpeed:
      return SetSpeed(1.0);
    case KeyAction::kFullScreen:
      return SetFullScreen(!OnScreen().Filled());
  }
}

// A table's next item (`on`) or the one before from the canvas's row at the client area's top,
// to bring to the top: a line up and down is a row, however many lines its names take. None
// for plain credits, or past the first or the last.
std::optional<double> frmVesk::RowTop(bool on) const {
  if (reading_ == nullptr) return std::nullopt;
  const double at = double(area_.top) - double(PicTop);
  std::optional<double> found;
  for (const forms::PrintedText& item : reading_->texts) {
    const double top = std::floor(item.top);
    if (on && top > at) return top;
    if (!on && top < at) found = top;
  }
  return found;
}

void frmVesk::Form_MouseWheel(int lines, bool pages) {
  const std::int64_t step = pages ? area_.height : RoundToInt32(LineStep());
  MoveTo(std::int64_t(PicTop) - lines * step);
}

// The credits moved by hand, and paused there: the window shows the canvas with its top at
// `top`, between just below the window and just past the end, where the end message shows.
void frmVesk::MoveTo(std::int64_t top) {
  paused_ = true;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  PicTop = std::int32_t(std::clamp<std::int64_t>(top, std::int64_t(area_.top) - PicHeight - 1, area_.Bottom()));
  Redraw();
}

void frmVesk::Command1_Click() { forms::End(); }
